#pragma once

#include "flights/InputScript.h"
#include "platform/InputBackend.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>

// The input of a recorded flight in place of the player's devices: the keyboard and the first
// joystick read what the script holds at the tick set last, as the replay's scripted input does
// (one joystick attached, its stick centred where the script does not move it); further
// joysticks read as pulled. After HandOver every source reads the player's device instead.
// The player's backend must outlive this one and every source it hands out.
class TPlaybackInput final : public TInputBackend {
public:
    TPlaybackInput(TInputScript script, TInputBackend& player);

    std::unique_ptr<TKeyboardSource> OpenKeyboard(bool direct) override;
    std::unique_ptr<TJoystickSource> OpenJoystick(int id, bool direct) override;

    const TInputScript& Script() const { return script_; }
    // What the sources read from now on: the script's input of this tick.
    void HoldTick(std::int64_t tick) { held_ = script_.At(tick, run_); }
    void HandOver() { handedOver_ = true; }
    bool HandedOver() const { return handedOver_; }
    // From now on the player may take over before the script's end: the first of these keys or
    // of the first joystick's buttons pressed on the player's devices hands over at once (that
    // read is the player's). One already held counts only once let go and pressed again.
    void HandOverOnPress(const std::bitset<256>& keys)
    {
        takeOverKeys_ = keys;
        takeOver_ = true;
    }

    // Whether the player's devices are watched for a take-over (not while a jump runs the
    // ticks before its moment).
    void SetWatching(bool watching) { watching_ = watching; }

private:
    template <class Source> class TSource;
    class TKeyboard;
    class TJoystick;

    TInputScript script_;
    TInputBackend& player_;
    TInputScript::TTickInput held_;
    std::size_t run_ = 0; // where the tick held last was found
    bool handedOver_ = false;
    bool takeOver_ = false;
    bool watching_ = true;
    std::bitset<256> takeOverKeys_;
    // What the player held at the last read; all down at first, so nothing held counts.
    std::bitset<256> playerKeys_ = std::bitset<256>().set();
    std::uint32_t playerButtons_ = ~std::uint32_t{0};
};
