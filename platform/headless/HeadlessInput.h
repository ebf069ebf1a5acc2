#pragma once

#include "platform/InputBackend.h"

#include <array>
#include <cstdint>
#include <memory>

// The input backend without devices: what the sources read is whatever the caller set last.
// One virtual joystick is attached from the start (its stick centred, no button pressed), so a
// script can move it at any tick without announcing it first; SetJoystickCount pulls it or adds
// more. Faults of real devices can be staged: lost devices, failing reads, failing re-acquires
// and a keyboard that cannot be created. The backend must outlive the sources it hands out.
class THeadlessInput final : public TInputBackend {
public:
    THeadlessInput();

    std::unique_ptr<TKeyboardSource> OpenKeyboard(bool direct) override;
    std::unique_ptr<TJoystickSource> OpenJoystick(int id, bool direct) override;

    // What the next reads see. Codes outside 0 to 255 are ignored.
    void SetKey(int code, bool down);
    void SetKeys(const std::array<bool, 256>& down);
    void ReleaseKeys();
    // Raw stick position of every attached joystick, -32768 to 32767 per axis.
    void SetStick(std::int32_t x, std::int32_t y, std::int32_t z = 0);
    void SetPOV(std::uint32_t pov);
    void SetButtons(std::uint32_t buttons); // bit i: button i + 1

    // Joysticks at positions 0 to count - 1 are attached; open sources beyond it read as lost.
    void SetJoystickCount(int count);
    int JoystickCount() const { return joystickCount_; }

    // Faults: every open source reads Lost until re-acquired; re-acquiring fails; reads fail
    // without being lost; the keyboard device cannot be created.
    void LoseDevices() { ++losses_; }
    bool AcquireFails = false;
    bool ReadFails = false;
    bool KeyboardAvailable = true;

    // What the component did: sources opened so far, open now, the last direct flag, access mode
    // and self-centring asked for, and successful re-acquires.
    int KeyboardOpens = 0, JoystickOpens = 0;
    int OpenSources = 0;
    bool LastDirect = false;
    TAccessMode LastAccessMode;
    bool LastAutoCenter = false;
    int Acquires = 0;

private:
    template <class Source> class TScriptedSource;
    class TScriptedKeyboard;
    class TScriptedJoystick;

    std::array<std::uint8_t, 256> keys_{};
    TJoystickReading stick_;
    int joystickCount_ = 1;
    int losses_ = 0;
};
