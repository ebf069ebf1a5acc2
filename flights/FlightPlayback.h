#pragma once

#include "flights/PlaybackInput.h"

#include <cstdint>

class TForm1;

// A recorded flight shown in the game: the input of every tick comes from the script, whatever
// the player's devices and the window's focus say, up to the script's last tick. Then the game
// ends (its form closes), or, when asked to go on, the player's devices take over.
class TFlightPlayback {
public:
    TFlightPlayback(TInputScript script, TInputBackend& player, bool goOn);

    // The backend the form must read its input from (platform.Input), from its creation on.
    TInputBackend& Input() { return input_; }
    // With goOn, the player may take over before the end by pressing one of these keys or a
    // button (TPlaybackInput::HandOverOnPress).
    void HandOverOnPress(const std::bitset<256>& keys) { input_.HandOverOnPress(keys); }
    std::int64_t LastTick() const { return input_.Script().LastTick(); }

    // Before the first tick. A script without ticks ends the game before it starts.
    void Start(TForm1& form);
    // After each tick, counted from 1: the next tick's input is held, and after the last the game
    // ends or hands over.
    void AfterTick(TForm1& form, std::int64_t tick);

private:
    void Finish(TForm1& form);

    TPlaybackInput input_;
    bool goOn_;
    bool activeOnly_ = true;
    bool finished_ = false;
};
