#pragma once

#include "platform/InputBackend.h"

#include <cstdint>
#include <string_view>

// The input of the page around the game: the keyboard of another backend, with the keys the
// page's own controls hold (its touch controls) added, as if they were pressed on it; the
// joysticks are the other backend's. So the game and a recording see only key codes.
class TPageInput final : public TInputBackend {
public:
    explicit TPageInput(TInputBackend& inner) : inner_(inner) {}

    std::unique_ptr<TKeyboardSource> OpenKeyboard(bool direct) override;
    std::unique_ptr<TJoystickSource> OpenJoystick(int id, bool direct) override
    {
        return inner_.OpenJoystick(id, direct);
    }

    // Holds or lets go of a key on behalf of the page (the page calls it through
    // `volantis_page_key`); codes are virtual-key codes.
    static void Hold(std::uint8_t code, bool down);

private:
    TInputBackend& inner_;
};

// Tells the page which key code each of its controls stands for; `action` is the control's
// name there (turn-anticlockwise, turn-clockwise, fire, speed-down, speed-up).
void OfferPageControl(std::string_view action, std::uint8_t code);
