#include "platform/sdl/SdlInput.h"

#include "platform/sdl/SdlKeyMap.h"

#include <SDL.h>

#include <algorithm>

void KeyFlagsFromScancodes(const std::uint8_t* state, int count,
                           std::array<std::uint8_t, 256>& keyFlags,
                           const std::function<int(int)>& keycodeOf)
{
    keyFlags.fill(0);
    for (int scancode = 0; state && scancode < count; ++scancode)
        if (state[scancode])
            if (const std::uint8_t vk = VirtualKeyFromKey(scancode, keycodeOf(scancode)))
                keyFlags[vk] = 0x80;
    AddGenericModifierKeys(keyFlags);
}

void KeyFlagsFromScancodes(const std::uint8_t* state, int count,
                           std::array<std::uint8_t, 256>& keyFlags)
{
    KeyFlagsFromScancodes(state, count, keyFlags, [](int scancode) {
        return static_cast<int>(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));
    });
}

std::uint32_t POVFromHat(std::uint8_t hat)
{
    switch (hat & 0x0F) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return 0xFFFFFFFFu;
    }
}

// The joystick subsystem stays up while the backend or any joystick source still uses it, so a
// source never outlives the handles it reads.
class TSdlInput::TJoystickSubsystem {
public:
    static std::shared_ptr<TJoystickSubsystem> Start()
    {
        // Our own foreground rule decides when sticks are read; SDL must not blank them first.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            return nullptr;
        // Sticks are polled by their sources; their events would only pile up in the queue.
        SDL_JoystickEventState(SDL_IGNORE);
        return std::shared_ptr<TJoystickSubsystem>(new TJoystickSubsystem);
    }
    ~TJoystickSubsystem() { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }
    TJoystickSubsystem(const TJoystickSubsystem&) = delete;
    TJoystickSubsystem& operator=(const TJoystickSubsystem&) = delete;

private:
    TJoystickSubsystem() = default;
};

namespace {
class TSdlKeyboard final : public TKeyboardSource {
public:
    TSourceRead Read(std::array<std::uint8_t, 256>& keyFlags) override
    {
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        if (!state)
            return TSourceRead::Failed;
        KeyFlagsFromScancodes(state, count, keyFlags);
        return TSourceRead::Ok;
    }
    // SDL's key-state table is never lost; it follows the focused window by itself.
    bool Acquire() override { return true; }
    void SetAccessMode(const TAccessMode&) override {}
};

struct CloseJoystick {
    void operator()(SDL_Joystick* joystick) const { SDL_JoystickClose(joystick); }
};
using TJoystickHandle = std::unique_ptr<SDL_Joystick, CloseJoystick>;

class TSdlJoystick final : public TJoystickSource {
public:
    // The subsystem is only kept alive here: it must outlive the handle.
    TSdlJoystick(std::shared_ptr<void> subsystem, TJoystickHandle joystick, int id)
        : subsystem_(std::move(subsystem)), joystick_(std::move(joystick)), id_(id)
    {
    }

    TSourceRead Read(TJoystickReading& reading) override
    {
        SDL_JoystickUpdate(); // also notices sticks plugged in or pulled
        SDL_Joystick* stick = joystick_.get();
        if (!stick || !SDL_JoystickGetAttached(stick))
            return TSourceRead::Lost;
        reading = TJoystickReading{};
        const int axes = SDL_JoystickNumAxes(stick);
        std::int32_t* values[] = {&reading.X, &reading.Y, &reading.Z};
        for (int a = 0; a < 3 && a < axes; ++a)
            *values[a] = SDL_JoystickGetAxis(stick, a);
        if (SDL_JoystickNumHats(stick) > 0)
            reading.POV = POVFromHat(SDL_JoystickGetHat(stick, 0));
        const int buttons = std::min(SDL_JoystickNumButtons(stick), 32);
        for (int b = 0; b < buttons; ++b)
            if (SDL_JoystickGetButton(stick, b))
                reading.Buttons |= 1u << b;
        return TSourceRead::Ok;
    }

    // After a pull, whatever stick is attached at our position again takes its place.
    bool Acquire() override
    {
        if (joystick_ && SDL_JoystickGetAttached(joystick_.get()))
            return true;
        joystick_.reset();
        if (id_ >= SDL_NumJoysticks())
            return false;
        joystick_.reset(SDL_JoystickOpen(id_));
        return joystick_ != nullptr;
    }

    void SetAccessMode(const TAccessMode&) override {}

    // SDL has no self-centring switch: the setting is accepted and the stick keeps its own.
    void SetAutoCenter(bool) override {}

private:
    std::shared_ptr<void> subsystem_;
    TJoystickHandle joystick_; // declared after: closed first
    int id_;
};
} // namespace

TSdlInput::TSdlInput() = default;
TSdlInput::~TSdlInput() = default;

std::unique_ptr<TKeyboardSource> TSdlInput::OpenKeyboard(bool)
{
    return std::make_unique<TSdlKeyboard>();
}

std::unique_ptr<TJoystickSource> TSdlInput::OpenJoystick(int id, bool)
{
    if (!joysticksTried_) {
        joysticksTried_ = true;
        joysticks_ = TJoystickSubsystem::Start();
    }
    if (!joysticks_ || id < 0)
        return nullptr;
    SDL_JoystickUpdate();
    if (id >= SDL_NumJoysticks())
        return nullptr;
    TJoystickHandle joystick(SDL_JoystickOpen(id));
    if (!joystick)
        return nullptr;
    return std::make_unique<TSdlJoystick>(joysticks_, std::move(joystick), id);
}
