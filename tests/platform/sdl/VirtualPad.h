// SDL's virtual joysticks as test devices: plugged in, moved and pulled out by the test, seen by
// the input backend exactly as real ones (no /dev/input needed).
#pragma once

#include <SDL.h>

#include <gtest/gtest.h>

// Keeps SDL's controller subsystem up for a test, so that devices can be attached before the
// backend asks for any.
struct TControllerSubsystem {
    TControllerSubsystem()
    {
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    ~TControllerSubsystem() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
    TControllerSubsystem(const TControllerSubsystem&) = delete;
    TControllerSubsystem& operator=(const TControllerSubsystem&) = delete;
};

class TVirtualPad {
public:
    // A game controller in SDL's standard layout (axes and buttons in SDL's controller order),
    // or, with another type, a joystick of so many axes, buttons and hats. Its vendor and product
    // numbers give it a GUID that a mapping can name.
    explicit TVirtualPad(SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                         int axes = SDL_CONTROLLER_AXIS_MAX,
                         int buttons = SDL_CONTROLLER_BUTTON_MAX, int hats = 0)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(type);
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.vendor_id = 0x1234;
        desc.product_id = static_cast<Uint16>(0x5600 + type);
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        instance_ = SDL_JoystickGetDeviceInstanceID(index);
        handle_ = SDL_JoystickOpen(index);
        EXPECT_NE(handle_, nullptr) << SDL_GetError();
    }
    ~TVirtualPad() { Pull(); }
    TVirtualPad(const TVirtualPad&) = delete;
    TVirtualPad& operator=(const TVirtualPad&) = delete;

    void Axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(handle_, axis, value); }
    void Button(int button, bool down) { SDL_JoystickSetVirtualButton(handle_, button, down); }
    void Hat(int hat, Uint8 value) { SDL_JoystickSetVirtualHat(handle_, hat, value); }
    // Every axis centred (triggers released), every button up.
    void Release()
    {
        for (int a = 0; a < SDL_JoystickNumAxes(handle_); ++a)
            Axis(a, a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT
                        ? SDL_JOYSTICK_AXIS_MIN
                        : 0);
        for (int b = 0; b < SDL_JoystickNumButtons(handle_); ++b)
            Button(b, false);
    }

    SDL_JoystickGUID Guid() const { return SDL_JoystickGetGUID(handle_); }

    // Pulled out: detached wherever it sits now among the attached devices.
    void Pull()
    {
        if (!handle_)
            return;
        SDL_JoystickClose(handle_);
        handle_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance_) {
                SDL_JoystickDetachVirtual(i);
                return;
            }
        ADD_FAILURE() << "the virtual device is gone already";
    }

private:
    SDL_JoystickID instance_ = -1;
    SDL_Joystick* handle_ = nullptr;
};
