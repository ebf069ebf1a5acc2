#pragma once

#include <vector>

class TForm1;
class TWaveCollectionItem;

// The player's pause. The ticks stop as they do when the window loses the focus: the frame
// timer gives up the loop's idle hook, and on going on it starts counting afresh, so the next
// tick comes one interval later and nothing is caught up. The looped sounds (the engine) fall
// silent meanwhile and play on from where they stopped.
class TPause {
public:
    explicit TPause(TForm1& form) : form_(form) {}

    bool Paused() const { return paused_; }
    void SetPaused(bool paused);
    void Toggle() { SetPaused(!paused_); }

private:
    TForm1& form_;
    bool paused_ = false;
    std::vector<TWaveCollectionItem*> silenced_;
};
