/*
 * Plays stored waves through DirectSound buffers: an item loads its wave into one main buffer, and
 * one-shot plays run in duplicates of it. The collection holds the device, and an item notes in
 * initialized_ whether that device was open when it was bound. Restore then makes and loads the
 * main buffer; a play or a rate change also makes it if it is still missing. Unbinding runs the
 * other way, buffers first and the device pointer last.
 */
#include "media/WaveCollection.h"

#include "core/Messages.h"
#include "platform/DXSound.h"
#include "platform/DirectSoundBuffer.h"

#include <algorithm>
#include <string>

TWaveCollectionItem::TWaveCollectionItem(THashCollection& collection)
    : THashCollectionItem(collection)
{
}

TWaveCollectionItem::~TWaveCollectionItem()
{
    Finalize();
}

TWaveCollection& TWaveCollectionItem::Collection() const
{
    // Unchecked cast: the constructor accepts a THashCollection, but it has to be a
    // TWaveCollection.
    return static_cast<TWaveCollection&>(THashCollectionItem::Collection());
}

TDirectSoundBuffer& TWaveCollectionItem::MainBuffer()
{
    // Restore returns without a buffer when the wave has no samples, hence the second test.
    if (initialized_ && !buffer_)
        Restore();
    if (!buffer_)
        throw EDirectSoundBufferError(FormatMessage(Msg::NotMade, Msg::IDirectSoundBuffer));
    return *buffer_;
}

void TWaveCollectionItem::Play(bool wait)
{
    if (!initialized_ || Collection().Muted)
        return;
    if (looped_) {
        TDirectSoundBuffer& main = MainBuffer();
        main.Stop();
        main.SetPosition(0);
        main.Play(true);
        return;
    }

    TDirectSoundBuffer* chosen = nullptr;
    for (const auto& b : playBuffers_)
        if (!b->Playing()) {
            chosen = b.get();
            break;
        }
    if (!chosen) {
        // A limit of 0 or one above the pool's size leaves room for a new duplicate. Otherwise the
        // pool holds at least one buffer, so begin() + 1 is valid. With a limit of 2 and A, B both
        // playing, the rotation gives B, A and A is restarted.
        if (maxPlayingCount_ == 0 || maxPlayingCount_ > static_cast<int>(playBuffers_.size())) {
            if (!buffer_)
                Restore();
            if (!buffer_)
                return;
            playBuffers_.push_back(buffer_->Duplicate());
        } else {
            // The pool is full: the oldest play is cut off and becomes the newest.
            std::rotate(playBuffers_.begin(), playBuffers_.begin() + 1, playBuffers_.end());
        }
        chosen = playBuffers_.back().get();
    }

    // A reused buffer still has the position and settings of its earlier play, and Pan and Volume
    // are plain fields that may have changed since.
    chosen->Stop();
    chosen->SetPosition(0);
    chosen->SetFrequency(frequency_);
    chosen->SetPan(Pan);
    chosen->SetVolume(Volume);
    chosen->Play(false);
    if (wait) {
        TDXSound* sound = Collection().DXSound();
        while (chosen->Playing())
            sound->Sleep(10);
    }
}

void TWaveCollectionItem::Stop()
{
    if (!initialized_)
        return;
    // Stopping makes nothing: a bound item without its main buffer reports the missing buffer.
    if (!buffer_)
        throw EDirectSoundBufferError(FormatMessage(Msg::NotMade, Msg::IDirectSoundBuffer));
    buffer_->Stop();
    for (const auto& b : playBuffers_)
        b->Stop();
}

void TWaveCollectionItem::SetFrequency(int frequency)
{
    // Stored before MainBuffer, whose Restore applies frequency_ to a buffer it makes. The value
    // stays stored even if MainBuffer throws.
    frequency_ = frequency;
    if (initialized_)
        MainBuffer().SetFrequency(frequency);
}

void TWaveCollectionItem::SetLooped(bool looped)
{
    if (looped == looped_)
        return;
    // If Stop throws for want of a main buffer, looped_ keeps its old value.
    Stop();
    looped_ = looped;
}

void TWaveCollectionItem::SetMaxPlayingCount(int count)
{
    count = std::max(count, 0);
    if (count == maxPlayingCount_)
        return;
    maxPlayingCount_ = count;
    if (initialized_)
        playBuffers_.clear();
}

void TWaveCollectionItem::Initialize()
{
    Finalize();
    initialized_ = Collection().Initialized();
}

void TWaveCollectionItem::Finalize()
{
    // Buffers are made only while the item is bound, so an unbound one has nothing to free.
    if (!initialized_)
        return;
    initialized_ = false;
    playBuffers_.clear();
    buffer_.reset();
}

void TWaveCollectionItem::Restore()
{
    if (wave_.SampleData.empty())
        return;
    // Binds an item added after the collection was initialized, since Add leaves it unbound.
    if (!initialized_) {
        if (Collection().Initialized())
            Initialize();
        if (!initialized_)
            return;
    }
    if (!buffer_)
        buffer_ = std::make_unique<TDirectSoundBuffer>(*Collection().DXSound());
    // A failed load keeps the buffer, empty: later plays report it instead of loading again.
    buffer_->LoadFromWave(wave_.FormatData, wave_.SampleData);
    buffer_->SetFrequency(frequency_);
    buffer_->SetPan(Pan);
    buffer_->SetVolume(Volume);
}

void TWaveCollectionItem::Assign(const THashCollectionItem& source)
{
    const auto* item = dynamic_cast<const TWaveCollectionItem*>(&source);
    if (!item) {
        THashCollectionItem::Assign(source);
        return;
    }
    if (item == this)
        return;
    // Noted now because Finalize clears the flag; the old buffers must go, as they hold the
    // previous wave.
    const bool wasInitialized = initialized_;
    Finalize();
    looped_ = item->looped_;
    SetName(item->Name());
    maxPlayingCount_ = item->maxPlayingCount_;
    frequency_ = item->frequency_;
    Pan = item->Pan;
    Volume = item->Volume;
    wave_ = item->wave_;
    if (wasInitialized)
        Restore();
}

TWaveCollection::~TWaveCollection()
{
    // Items go while their collection is still whole.
    Clear();
}

TWaveCollectionItem& TWaveCollection::Add()
{
    return AddItem<TWaveCollectionItem>();
}

TWaveCollectionItem& TWaveCollection::Find(std::string_view name) const
{
    const int index = IndexOf(name);
    if (index < 0)
        throw EWaveCollectionError(FormatMessage(Msg::WaveNotFound, name));
    return Items(index);
}

void TWaveCollection::Assign(const TWaveCollection& source)
{
    // Clear would otherwise empty the source before it is copied.
    if (&source == this)
        return;
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        Add().Assign(source.Items(i));
}

bool TWaveCollection::Initialized() const
{
    return dxSound_ && dxSound_->Initialized();
}

void TWaveCollection::Initialize(TDXSound* device)
{
    Finalize();
    // Set before the loop, because each item asks the collection whether its device is open.
    dxSound_ = device;
    for (int i = 0; i < Count(); ++i)
        Items(i).Initialize();
}

void TWaveCollection::Finalize()
{
    for (int i = 0; i < Count(); ++i)
        Items(i).Finalize();
    dxSound_ = nullptr;
}

void TWaveCollection::Restore()
{
    for (int i = 0; i < Count(); ++i)
        Items(i).Restore();
}
