/*
 * Answers keyboard and joystick reads from the script's held input until handedOver_ is set, and
 * from the wrapped player devices after that. The sources share the state of the TPlaybackInput
 * that opened them, so a press noticed by one switches the others at their next read. HoldTick has
 * to run before a tick's reads, or they see the input of the tick held before.
 */
#include "flights/PlaybackInput.h"

#include <utility>

// A source that reads the script until the hand-over and the player's device after it (none:
// the device is not there, as when the player has no joystick).
template <class Source> class TPlaybackInput::TSource : public Source {
public:
    TSource(TPlaybackInput& input, std::unique_ptr<Source> player)
        : input_(input), player_(std::move(player))
    {
    }
    bool Acquire() override
    {
        if (input_.handedOver_)
            return player_ && player_->Acquire();
        return Scripted();
    }
    void SetAccessMode(const TAccessMode& mode) override
    {
        // Passed on before the hand-over too, so the player's device already has the current mode
        // when it takes over.
        if (player_)
            player_->SetAccessMode(mode);
    }

protected:
    // Whether the script stands behind this source before the hand-over.
    virtual bool Scripted() const = 0;
    // The outcome of a read that the script answers or the player's device cannot.
    TSourceRead ScriptRead() const
    {
        // After the hand-over, Read gets here only without a player's device, and the result is
        // then Lost.
        return !input_.handedOver_ && Scripted() ? TSourceRead::Ok : TSourceRead::Lost;
    }

    TPlaybackInput& input_;
    std::unique_ptr<Source> player_;
};

class TPlaybackInput::TKeyboard final : public TSource<TKeyboardSource> {
public:
    using TSource::TSource;
    TSourceRead Read(std::array<std::uint8_t, 256>& keyFlags) override
    {
        // The watch comes first because it may set handedOver_, which the next test needs to see
        // for this same read.
        if (!input_.handedOver_ && input_.takeOver_ && input_.watching_ && player_)
            WatchPlayer();
        if (input_.handedOver_ && player_)
            return player_->Read(keyFlags);
        const TSourceRead result = ScriptRead();
        if (result == TSourceRead::Ok) {
            for (std::size_t code = 0; code < keyFlags.size(); ++code)
                keyFlags[code] = input_.held_.Keys[code] ? 0x80 : 0;
            AddGenericModifierKeys(keyFlags);
        }
        return result;
    }

private:
    bool Scripted() const override { return true; }
    void WatchPlayer()
    {
        std::array<std::uint8_t, 256> flags{};
        // A failed read leaves playerKeys_ as it was, so the next good one is compared with the
        // last known keys.
        if (player_->Read(flags) != TSourceRead::Ok)
            return;
        std::bitset<256> down;
        for (std::size_t code = 0; code < flags.size(); ++code)
            down[code] = (flags[code] & 0x80) != 0;
        // Down now, up at the last good read, and among the keys asked for.
        if ((down & ~input_.playerKeys_ & input_.takeOverKeys_).any())
            input_.HandOver();
        input_.playerKeys_ = down;
    }
};

class TPlaybackInput::TJoystick final : public TSource<TJoystickSource> {
public:
    TJoystick(TPlaybackInput& input, std::unique_ptr<TJoystickSource> player, int id)
        : TSource(input, std::move(player)), id_(id)
    {
    }
    TSourceRead Read(TJoystickReading& reading) override
    {
        // Only joystick 0 is watched: playerButtons_ is a single mask, and a second stick would
        // overwrite it.
        if (!input_.handedOver_ && input_.takeOver_ && input_.watching_ && player_ && id_ == 0)
            WatchPlayer();
        if (input_.handedOver_ && player_)
            return player_->Read(reading);
        const TSourceRead result = ScriptRead();
        if (result == TSourceRead::Ok) {
            // Clears what the caller's reading held before, since the script sets only these three
            // fields.
            reading = {};
            reading.X = input_.held_.StickX;
            reading.Y = input_.held_.StickY;
            reading.Buttons = input_.held_.Buttons;
        }
        return result;
    }
    void SetAutoCenter(bool autoCenter) override
    {
        if (player_)
            player_->SetAutoCenter(autoCenter);
    }

private:
    bool Scripted() const override { return id_ == 0; }
    void WatchPlayer()
    {
        TJoystickReading player;
        if (player_->Read(player) != TSourceRead::Ok)
            return;
        // If playerButtons_ is 1 and Buttons is 3, bit 1 remains and hands over; an unchanged 1
        // leaves 0.
        if ((player.Buttons & ~input_.playerButtons_) != 0)
            input_.HandOver();
        input_.playerButtons_ = player.Buttons;
    }
    int id_;
};

TPlaybackInput::TPlaybackInput(TInputScript script, TInputBackend& player)
    : script_(std::move(script)), player_(player)
{
    // Holds tick 1 at once, so reads before the first HoldTick have input. It asks script_, as the
    // parameter has been moved from.
    held_ = script_.At(1, run_);
}

std::unique_ptr<TKeyboardSource> TPlaybackInput::OpenKeyboard(bool direct)
{
    return std::make_unique<TKeyboard>(*this, player_.OpenKeyboard(direct));
}

std::unique_ptr<TJoystickSource> TPlaybackInput::OpenJoystick(int id, bool direct)
{
    // A null device from the backend is accepted: joystick 0 still plays the script without one.
    return std::make_unique<TJoystick>(*this, player_.OpenJoystick(id, direct), id);
}
