#pragma once

#include "flights/KeyFrames.h"
#include "flights/PlaybackInput.h"

#include <cstdint>

class TForm1;

// A recorded flight shown in the game: the input of every tick comes from the script, whatever
// the player's devices and the window's focus say, up to the script's last tick. Then the game
// ends (its form closes), or, when asked to go on, the player's devices take over. While it is
// watched the flight can go to any moment (GoTo), exactly as if played there from its first
// tick, and the viewer can take the controls at any moment and fly on from there.
class TFlightPlayback {
public:
    TFlightPlayback(TInputScript script, TInputBackend& player, bool goOn);

    // The backend the form must read its input from (platform.Input), from its creation on.
    TInputBackend& Input() { return input_; }
    // The player may take over before the end by pressing one of these keys or a button
    // (TPlaybackInput::HandOverOnPress); the flight then goes on, with goOn or without.
    void HandOverOnPress(const std::bitset<256>& keys) { input_.HandOverOnPress(keys); }
    const TInputScript& Script() const { return input_.Script(); }
    std::int64_t LastTick() const { return input_.Script().LastTick(); }
    // Where the flight stands: the last tick run or gone to (0 before the first).
    std::int64_t Tick() const { return tick_; }
    // Until the script's end or the hand-over: the flight is the script's and can go anywhere.
    bool Watching() const { return !finished_; }
    // The tick from which the player's input was read (0 while watching): the flight flown on
    // is the script's ticks before it and the player's from it on.
    std::int64_t HandedOverAt() const { return handedOverAt_; }

    // Before the first tick, which is tick from + 1 (the flight starts at that moment as if
    // played there from tick 1). A script without ticks ends the game before it starts.
    void Start(TForm1& form, std::int64_t from = 0);
    // After each tick: counts it and gives its number. The next tick's input is held, and after
    // the last the game ends or hands over.
    std::int64_t AfterTick(TForm1& form);

    // Goes to the moment after a tick (0 to LastTick) while watching: the nearest key frame at or
    // before it restored, the ticks between run by the tick's own rules without a picture, then
    // that moment's frame drawn and shown; no shot sound plays on. The next tick run is tick + 1;
    // at the last tick the game ends or hands over, as when played to the end.
    void GoTo(TForm1& form, std::int64_t tick);
    // The viewer takes the controls at the moment the flight stands at: the next tick reads the
    // player's devices.
    void TakeOver(TForm1& form);

    // While watched, each tick first makes up to this many ticks' worth of key frames ahead of
    // the furthest one, aside from the moment shown, so that a later jump anywhere finds its key
    // frame ready; 0 (the default, as for a timed flight) makes them only as play or a jump
    // passes.
    void PrepareAhead(std::int64_t ticksEachTick) { prepareEach_ = ticksEachTick; }
    // What a watched flight makes ahead each tick: a 10-minute flight's key frames within a few
    // seconds of watching, at a small part of a tick's time.
    static constexpr std::int64_t AheadEachTick = 250;
    // Key frames ahead, up to that many ticks' worth: the state of the moment is kept aside,
    // the ticks after the furthest key frame run unseen and unheard (shots sounding go on),
    // then the moment comes back exactly as it was.
    void PrepareKeyFrames(TForm1& form, std::int64_t ticks);
    // Every key frame up to the end is made, or the store is full.
    bool Prepared() const { return prepared_; }

    const TKeyFrames& KeyFrames() const { return keyFrames_; }

private:
    void Finish(TForm1& form, bool handedOver);
    // Keeps the state after that tick when a key frame falls there and is not kept yet.
    void KeepKeyFrame(const TForm1& form, std::int64_t tick);

    TPlaybackInput input_;
    bool goOn_;
    bool activeOnly_ = true;
    bool finished_ = false;
    std::int64_t tick_ = 0;
    std::int64_t from_ = 0;
    std::int64_t handedOverAt_ = 0;
    std::int64_t prepareEach_ = 0;
    bool prepared_ = false;
    TKeyFrames keyFrames_;
};
