#pragma once

#include "platform/InputBackend.h"
#include "platform/sdl/SdlKeyBindings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

// The input backend on SDL: the keyboard from SDL's key-state table through the player's key
// bindings, joysticks from SDL's game-controller layer. SDL has a single service for both, so the
// direct and the plain request get the same sources. The joystick subsystem is started on the
// first joystick request; when it cannot start there simply is no joystick.
//
// A joystick source stands for the attached device at its position, whichever that is: it may be
// asked for while nothing is attached, a device plugged in later is opened when none is open, a
// pulled one reads as lost (nothing held) and the next one at that position takes over. A device
// SDL has a controller mapping for (built in, from SDL_GAMECONTROLLERCONFIG or added with
// AddControllerMappings) is read in the controller layout: left stick and d-pad as the stick,
// the south button as button 1, and the shoulders and triggers as the speed keys (the codes of
// the speed actions, held on the keyboard). Any other joystick is read raw: its first three axes,
// first hat and buttons.
class TSdlInput final : public TInputBackend {
public:
    explicit TSdlInput(const TSdlKeyBindings& keys = TSdlKeyBindings());
    ~TSdlInput() override;

    std::unique_ptr<TKeyboardSource> OpenKeyboard(bool direct) override;
    std::unique_ptr<TJoystickSource> OpenJoystick(int id, bool direct) override;

    // Adds controller mappings, lines in SDL's mapping format; lines for other systems are
    // skipped. SDL learns a device's mappings when the device is opened (see
    // TControllerMappingIndex), so a file of any size costs the start one pass. Returns how many
    // there are for this system, or -1 with SDL's reason in error. shouldStop (a quit signal)
    // ends the reading early, with the mappings read so far.
    int AddControllerMappings(std::span<const std::uint8_t> text, std::string& error,
                              const std::function<bool()>& shouldStop = {});

    // A trigger counts as pressed beyond half its travel.
    static constexpr int TriggerPressed = 16383;

    // What the controller's speed buttons hold, shared by the joystick and keyboard sources.
    struct TPadKeys {
        bool SpeedDown = false, SpeedUp = false;
    };

private:
    class TJoystickSubsystem;
    bool StartJoysticks();

    std::shared_ptr<const TSdlKeyBindings> keys_;
    std::shared_ptr<TPadKeys> pad_;
    std::shared_ptr<TJoystickSubsystem> joysticks_;
    bool joysticksTried_ = false;
};

// Key flags from a scancode-indexed state table (nonzero = down), as the keyboard source reads
// them without bindings: every mapped key under its virtual-key code, modifiers also under their
// generic code. Letters go by the current layout (VirtualKeyFromKey with SDL's keycode of the
// scancode).
void KeyFlagsFromScancodes(const std::uint8_t* state, int count,
                           std::array<std::uint8_t, 256>& keyFlags);
// The same with the layout given: keycodeOf(scancode) is the keycode on the key at that place.
void KeyFlagsFromScancodes(const std::uint8_t* state, int count,
                           std::array<std::uint8_t, 256>& keyFlags,
                           const std::function<int(int scancode)>& keycodeOf);

// The hat position as a POV value: hundredths of a degree clockwise from forward, 0xFFFFFFFF
// when centred. `hat` holds SDL's hat bits: 1 up, 2 right, 4 down, 8 left.
std::uint32_t POVFromHat(std::uint8_t hat);
