#pragma once

#include "core/Exception.h"
#include "media/HashCollection.h"
#include "media/Wave.h"

#include <memory>
#include <string_view>
#include <vector>

VOLANTIS_DECLARE_EXCEPTION(EWaveCollectionError, Exception);

class TDirectSoundBuffer;
class TDXSound;
class TWaveCollection;

// A named sound: a stored wave played through the sound device. A looped item plays its one main
// buffer endlessly; a one-shot item plays every request in an extra buffer of its own, so that
// the plays overlap.
class TWaveCollectionItem : public THashCollectionItem {
public:
    explicit TWaveCollectionItem(THashCollection& collection);
    ~TWaveCollectionItem() override;

    TWaveCollection& Collection() const;

    // Starts the sound. Wait makes a one-shot play return only when it has ended. Nothing happens
    // while the item is not bound to an open sound device.
    void Play(bool wait);
    // Stops the main buffer and every extra buffer. A bound item without a main buffer (not
    // restored yet, or its wave holds no samples) fails with "IDirectSoundBuffer not made".
    void Stop();

    int Frequency() const { return frequency_; }
    // Stored; on a bound item applied at once to the main buffer (extra buffers take it at their
    // next play). 0 is the wave's own rate.
    void SetFrequency(int frequency);

    bool Looped() const { return looped_; }
    // A different value stops every buffer of the item first.
    void SetLooped(bool looped);

    int MaxPlayingCount() const { return maxPlayingCount_; }
    // Most extra buffers (0: no limit; negative values count as 0). A change on a bound item
    // frees the extra buffers.
    void SetMaxPlayingCount(int count);

    // Stereo position and loudness handed to every buffer as they are (0: centre, full loudness).
    int Pan = 0;
    int Volume = 0;

    // The buffers are not rebuilt until the next Restore.
    const TWave& Wave() const { return wave_; }
    TWave& Wave() { return wave_; }
    void SetWave(const TWave& wave) { wave_ = wave; }

    bool Initialized() const { return initialized_; }
    // The main buffer and the extra buffers of one-shot plays, oldest first.
    TDirectSoundBuffer* Buffer() const { return buffer_.get(); }
    const std::vector<std::unique_ptr<TDirectSoundBuffer>>& PlayBuffers() const
    {
        return playBuffers_;
    }

    // Lifecycle steps, run by the collection.
    void Initialize();
    void Finalize();
    void Restore();

    // From another sound item: every setting, the name and the wave, keeping the item bound and
    // restored if it was; from any other item, the name only.
    void Assign(const THashCollectionItem& source) override;

private:
    // The main buffer, made now if the item is bound but has none; fails with
    // EDirectSoundBufferError "IDirectSoundBuffer not made" when none can be had.
    TDirectSoundBuffer& MainBuffer();

    std::unique_ptr<TDirectSoundBuffer> buffer_;
    std::vector<std::unique_ptr<TDirectSoundBuffer>> playBuffers_;
    int frequency_ = 0;
    bool initialized_ = false;
    bool looped_ = false;
    int maxPlayingCount_ = 0;
    TWave wave_;
};

class TCustomDXWaveList;

// The sound items of a list, found by name; bound to the sound device while it is open.
class TWaveCollection : public THashCollection {
public:
    explicit TWaveCollection(TCustomDXWaveList* owner = nullptr) : owner_(owner) {}
    ~TWaveCollection() override;

    TWaveCollectionItem& Items(int index) const
    {
        return static_cast<TWaveCollectionItem&>(Item(index));
    }
    // A new item at the end, unbound, with an empty wave.
    TWaveCollectionItem& Add();
    // The item with that name (the one named last among equals, letter case ignored); fails with
    // EWaveCollectionError "Wave '%s' not found".
    TWaveCollectionItem& Find(std::string_view name) const;

    // Replaces the items with copies of the source's.
    void Assign(const TWaveCollection& source);

    TDXSound* DXSound() const { return dxSound_; }
    TCustomDXWaveList* Owner() const { return owner_; }
    bool Initialized() const;

    // While set, the items' plays do nothing: ticks that nobody hears (a jump's) start no sound.
    // Rates and stops still apply.
    bool Muted = false;

    // Binds every item to the device; a closed device leaves them unbound.
    void Initialize(TDXSound* device);
    void Finalize();
    void Restore();

private:
    TDXSound* dxSound_ = nullptr;
    TCustomDXWaveList* owner_;
};
