#pragma once

#include "platform/InputBackend.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// The input backend on SDL: the keyboard from SDL's key-state table through the one scancode
// table of SdlKeyMap, joysticks from SDL's joystick subsystem. SDL has a single service for both,
// so the direct and the plain request get the same sources. The joystick subsystem is started on
// the first joystick request; when it cannot start there simply is no joystick. Sticks may be
// plugged and pulled at any time: a pulled stick reads as lost until one is attached at its
// position again.
class TSdlInput final : public TInputBackend {
public:
    TSdlInput();
    ~TSdlInput() override;

    std::unique_ptr<TKeyboardSource> OpenKeyboard(bool direct) override;
    std::unique_ptr<TJoystickSource> OpenJoystick(int id, bool direct) override;

private:
    class TJoystickSubsystem;
    std::shared_ptr<TJoystickSubsystem> joysticks_;
    bool joysticksTried_ = false;
};

// Key flags from a scancode-indexed state table (nonzero = down), as the keyboard source reads
// them: every mapped key under its virtual-key code, modifiers also under their generic code.
// Letters go by the current layout (VirtualKeyFromKey with SDL's keycode of the scancode).
void KeyFlagsFromScancodes(const std::uint8_t* state, int count,
                           std::array<std::uint8_t, 256>& keyFlags);
// The same with the layout given: keycodeOf(scancode) is the keycode on the key at that place.
void KeyFlagsFromScancodes(const std::uint8_t* state, int count,
                           std::array<std::uint8_t, 256>& keyFlags,
                           const std::function<int(int scancode)>& keycodeOf);

// The hat position as a POV value: hundredths of a degree clockwise from forward, 0xFFFFFFFF
// when centred. `hat` holds SDL's hat bits: 1 up, 2 right, 4 down, 8 left.
std::uint32_t POVFromHat(std::uint8_t hat);
