#include "platform/sdl/SdlInput.h"

#include "platform/sdl/ControllerMappingIndex.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

namespace {
int LayoutKeycode(int scancode)
{
    return static_cast<int>(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));
}
} // namespace

void KeyFlagsFromScancodes(const std::uint8_t* state, int count,
                           std::array<std::uint8_t, 256>& keyFlags,
                           const std::function<int(int)>& keycodeOf)
{
    static const TSdlKeyBindings unbound;
    unbound.KeyFlags(state, count, keyFlags, keycodeOf);
}

void KeyFlagsFromScancodes(const std::uint8_t* state, int count,
                           std::array<std::uint8_t, 256>& keyFlags)
{
    KeyFlagsFromScancodes(state, count, keyFlags, LayoutKeycode);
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

// The joystick and controller subsystems stay up while the backend or any joystick source still
// uses them, so a source never outlives the handles it reads.
class TSdlInput::TJoystickSubsystem {
public:
    static std::shared_ptr<TJoystickSubsystem> Start()
    {
        // Our own foreground rule decides when sticks are read; SDL must not blank them first.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            return nullptr;
        // Devices are polled by their sources, plugs and pulls included; events would only pile
        // up in the queue.
        SDL_JoystickEventState(SDL_IGNORE);
        SDL_GameControllerEventState(SDL_IGNORE);
        return std::shared_ptr<TJoystickSubsystem>(new TJoystickSubsystem);
    }
    ~TJoystickSubsystem() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
    TJoystickSubsystem(const TJoystickSubsystem&) = delete;
    TJoystickSubsystem& operator=(const TJoystickSubsystem&) = delete;

    void AddMappings(TControllerMappingIndex index)
    {
        for (const std::string_view line : index.General())
            SDL_GameControllerAddMapping(std::string(line).c_str());
        mappings_.push_back(std::move(index));
    }

    // Hands SDL the mappings for the device at this position before it is opened.
    void ProvideMappings(int device)
    {
        if (mappings_.empty())
            return;
        char guid[33] = {};
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device), guid, sizeof guid);
        for (TControllerMappingIndex& index : mappings_)
            for (const std::string_view line : index.Take(guid))
                SDL_GameControllerAddMapping(std::string(line).c_str());
    }

private:
    TJoystickSubsystem() = default;

    std::vector<TControllerMappingIndex> mappings_;
};

namespace {
class TSdlKeyboard final : public TKeyboardSource {
public:
    TSdlKeyboard(std::shared_ptr<const TSdlKeyBindings> keys,
                 std::shared_ptr<const TSdlInput::TPadKeys> pad)
        : keys_(std::move(keys)), pad_(std::move(pad)),
          speedDown_(keys_->ActionCode(TKeyAction::SpeedDown)),
          speedUp_(keys_->ActionCode(TKeyAction::SpeedUp))
    {
    }

    TSourceRead Read(std::array<std::uint8_t, 256>& keyFlags) override
    {
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        if (!state)
            return TSourceRead::Failed;
        keys_->KeyFlags(state, count, keyFlags, LayoutKeycode);
        // The controller's speed buttons act exactly as the speed keys held.
        if (pad_->SpeedDown && speedDown_)
            keyFlags[speedDown_] = 0x80;
        if (pad_->SpeedUp && speedUp_)
            keyFlags[speedUp_] = 0x80;
        return TSourceRead::Ok;
    }
    // SDL's key-state table is never lost; it follows the focused window by itself.
    bool Acquire() override { return true; }
    void SetAccessMode(const TAccessMode&) override {}

private:
    std::shared_ptr<const TSdlKeyBindings> keys_;
    std::shared_ptr<const TSdlInput::TPadKeys> pad_;
    std::uint8_t speedDown_, speedUp_;
};

struct CloseJoystick {
    void operator()(SDL_Joystick* joystick) const { SDL_JoystickClose(joystick); }
};
struct CloseController {
    void operator()(SDL_GameController* controller) const { SDL_GameControllerClose(controller); }
};

// The device at one position, opened anew whenever the last one went.
class TSdlJoystickSlot final : public TJoystickSource {
public:
    // The subsystem is only kept alive here: it must outlive the handles.
    TSdlJoystickSlot(std::shared_ptr<void> subsystem, std::function<void(int)> beforeOpen,
                     std::shared_ptr<TSdlInput::TPadKeys> pad, int id)
        : subsystem_(std::move(subsystem)), beforeOpen_(std::move(beforeOpen)),
          pad_(std::move(pad)), id_(id)
    {
    }
    ~TSdlJoystickSlot() override { Release(); }

    TSourceRead Read(TJoystickReading& reading) override
    {
        SDL_GameControllerUpdate(); // the joysticks too; notices devices plugged in or pulled
        if (!Attached()) {
            Release();
            return TSourceRead::Lost;
        }
        reading = TJoystickReading{};
        if (controller_)
            ReadController(reading);
        else
            ReadRaw(reading);
        return TSourceRead::Ok;
    }

    // Whatever device is attached at our position now takes the place of one that went.
    bool Acquire() override
    {
        if (Attached())
            return true;
        Release();
        if (id_ >= SDL_NumJoysticks())
            return false;
        beforeOpen_(id_);
        if (SDL_IsGameController(id_))
            controller_.reset(SDL_GameControllerOpen(id_));
        // A controller whose mapping SDL cannot apply is still a joystick.
        if (!controller_)
            joystick_.reset(SDL_JoystickOpen(id_));
        return Attached();
    }

    void SetAccessMode(const TAccessMode&) override {}

    // SDL has no self-centring switch: the setting is accepted and the stick keeps its own.
    void SetAutoCenter(bool) override {}

private:
    bool Attached() const
    {
        if (controller_)
            return SDL_GameControllerGetAttached(controller_.get());
        return joystick_ && SDL_JoystickGetAttached(joystick_.get());
    }

    void Release()
    {
        controller_.reset();
        joystick_.reset();
        *pad_ = {};
    }

    void ReadController(TJoystickReading& reading)
    {
        SDL_GameController* pad = controller_.get();
        const auto held = [pad](SDL_GameControllerButton b) {
            return SDL_GameControllerGetButton(pad, b) != 0;
        };
        const auto axis = [pad](SDL_GameControllerAxis a) {
            return static_cast<std::int32_t>(SDL_GameControllerGetAxis(pad, a));
        };
        const bool left = held(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        const bool right = held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        const bool up = held(SDL_CONTROLLER_BUTTON_DPAD_UP);
        const bool down = held(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        // A d-pad direction is the stick at its end.
        reading.X = left != right ? (left ? JoystickAxisMin : JoystickAxisMax)
                                  : axis(SDL_CONTROLLER_AXIS_LEFTX);
        reading.Y =
            up != down ? (up ? JoystickAxisMin : JoystickAxisMax) : axis(SDL_CONTROLLER_AXIS_LEFTY);
        reading.POV = POVFromHat(
            static_cast<std::uint8_t>((up ? SDL_HAT_UP : 0) | (right ? SDL_HAT_RIGHT : 0) |
                                      (down ? SDL_HAT_DOWN : 0) | (left ? SDL_HAT_LEFT : 0)));
        if (held(SDL_CONTROLLER_BUTTON_A))
            reading.Buttons = 1;
        pad_->SpeedDown = held(SDL_CONTROLLER_BUTTON_LEFTSHOULDER) ||
                          axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) > TSdlInput::TriggerPressed;
        pad_->SpeedUp = held(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) ||
                        axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > TSdlInput::TriggerPressed;
    }

    void ReadRaw(TJoystickReading& reading)
    {
        SDL_Joystick* stick = joystick_.get();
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
        *pad_ = {};
    }

    std::shared_ptr<void> subsystem_;
    std::function<void(int)> beforeOpen_;
    std::shared_ptr<TSdlInput::TPadKeys> pad_;
    // Declared after the subsystem: closed first. At most one of the two is open.
    std::unique_ptr<SDL_GameController, CloseController> controller_;
    std::unique_ptr<SDL_Joystick, CloseJoystick> joystick_;
    int id_;
};
} // namespace

TSdlInput::TSdlInput(const TSdlKeyBindings& keys)
    : keys_(std::make_shared<const TSdlKeyBindings>(keys)), pad_(std::make_shared<TPadKeys>())
{
}

TSdlInput::~TSdlInput() = default;

bool TSdlInput::StartJoysticks()
{
    if (!joysticksTried_) {
        joysticksTried_ = true;
        joysticks_ = TJoystickSubsystem::Start();
    }
    return joysticks_ != nullptr;
}

std::unique_ptr<TKeyboardSource> TSdlInput::OpenKeyboard(bool)
{
    return std::make_unique<TSdlKeyboard>(keys_, pad_);
}

std::unique_ptr<TJoystickSource> TSdlInput::OpenJoystick(int id, bool)
{
    if (id < 0 || !StartJoysticks())
        return nullptr;
    SDL_GameControllerUpdate();
    auto slot = std::make_unique<TSdlJoystickSlot>(
        joysticks_, [subsystem = joysticks_](int device) { subsystem->ProvideMappings(device); },
        pad_, id);
    slot->Acquire(); // a device attached now is open from the start
    return slot;
}

int TSdlInput::AddControllerMappings(std::span<const std::uint8_t> text, std::string& error,
                                     const std::function<bool()>& shouldStop)
{
    if (!StartJoysticks()) {
        error = SDL_GetError();
        return -1;
    }
    TControllerMappingIndex index(
        std::string(reinterpret_cast<const char*>(text.data()), text.size()), SDL_GetPlatform(),
        shouldStop);
    const auto count = static_cast<int>(std::min<std::size_t>(index.Count(), INT_MAX));
    joysticks_->AddMappings(std::move(index));
    return count;
}
