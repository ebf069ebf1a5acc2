/*
 * Stops and restarts the frame timer and the looped sounds around a pause, keeping in silenced_
 * the sounds it stopped itself.
 */
#include "run/Pause.h"

#include "game/Form1.h"
#include "platform/DirectSoundBuffer.h"

void TPause::SetPaused(bool paused)
{
    if (paused == paused_)
        return;
    paused_ = paused;
    form_.DXTimer->SetEnabled(!paused);
    TWaveCollection& sounds = form_.DXWaveList1->Items();
    if (paused) {
        for (int i = 0; i < sounds.Count(); ++i) {
            TWaveCollectionItem& item = sounds.Items(i);
            // Loops that are not playing now are not noted, so they stay silent when the game goes
            // on.
            if (item.Looped() && item.Buffer() && item.Buffer()->Playing()) {
                item.Stop();
                silenced_.push_back(&item);
            }
        }
        return;
    }
    // On the buffer itself: the item's Play would start the loop from its beginning again.
    for (TWaveCollectionItem* item : silenced_)
        if (TDirectSoundBuffer* buffer = item->Buffer())
            buffer->Play(true);
    silenced_.clear();
}
