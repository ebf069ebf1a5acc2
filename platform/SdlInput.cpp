#include "platform/SdlInput.h"

#include "platform/SdlKeyMap.h"

#include <SDL.h>

#include <algorithm>

void KeyFlagsFromScancodes(const std::uint8_t* state, int count,
                           std::array<std::uint8_t, 256>& keyFlags)
{
    keyFlags.fill(0);
    for (int scancode = 0; state && scancode < count; ++scancode)
        if (state[scancode])
            if (const std::uint8_t vk = VirtualKeyFromScancode(scancode))
                keyFlags[vk] = 0x80;
    AddGenericModifierKeys(keyFlags);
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

class TSdlJoystick final : public TJoystickSource {
public:
    TSdlJoystick(std::shared_ptr<void> subsystem, SDL_Joystick* joystick, int id)
        : subsystem_(std::move(subsystem)), joystick_(joystick), id_(id)
    {
    }
    ~TSdlJoystick() override { Close(); }
    TSdlJoystick(const TSdlJoystick&) = delete;
    TSdlJoystick& operator=(const TSdlJoystick&) = delete;

    TSourceRead Read(TJoystickReading& reading) override
    {
        SDL_JoystickUpdate(); // also notices sticks plugged in or pulled
        if (!joystick_ || !SDL_JoystickGetAttached(joystick_))
            return TSourceRead::Lost;
        reading = TJoystickReading{};
        const int axes = SDL_JoystickNumAxes(joystick_);
        std::int32_t* values[] = {&reading.X, &reading.Y, &reading.Z};
        for (int a = 0; a < 3 && a < axes; ++a)
            *values[a] = SDL_JoystickGetAxis(joystick_, a);
        if (SDL_JoystickNumHats(joystick_) > 0)
            reading.POV = POVFromHat(SDL_JoystickGetHat(joystick_, 0));
        const int buttons = std::min(SDL_JoystickNumButtons(joystick_), 32);
        for (int b = 0; b < buttons; ++b)
            if (SDL_JoystickGetButton(joystick_, b))
                reading.Buttons |= 1u << b;
        return TSourceRead::Ok;
    }

    // After a pull, whatever stick is attached at our position again takes its place.
    bool Acquire() override
    {
        if (joystick_ && SDL_JoystickGetAttached(joystick_))
            return true;
        Close();
        if (id_ >= SDL_NumJoysticks())
            return false;
        joystick_ = SDL_JoystickOpen(id_);
        return joystick_ != nullptr;
    }

    void SetAccessMode(const TAccessMode&) override {}

    // SDL has no self-centring switch: the setting is accepted and the stick keeps its own.
    void SetAutoCenter(bool) override {}

private:
    void Close()
    {
        if (joystick_)
            SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
    }

    std::shared_ptr<void> subsystem_;
    SDL_Joystick* joystick_;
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
    SDL_Joystick* joystick = SDL_JoystickOpen(id);
    if (!joystick)
        return nullptr;
    return std::make_unique<TSdlJoystick>(joysticks_, joystick, id);
}
