/*
 * Reads joystick and keyboard through the platform's input backend and merges them into one set of
 * input states. TCustomDXInput owns the devices and opens them when the form has loaded; its
 * Update polls each device and combines the states of those with BindInputStates set. Each device
 * holds a source while open, and changing a setting fixed at opening closes and reopens it. Window
 * and activation events renew the access mode or reacquire the devices.
 */
#include "game/DXInput.h"

#include "core/LittleEndian.h"
#include "core/Messages.h"
#include "platform/Application.h"
#include "platform/WindowBackend.h"

#include <algorithm>
#include <climits>

TKeyAssignList DefaultKeyAssigns()
{
    // States not named below keep three zero codes.
    TKeyAssignList assigns{};
    assigns[stUp] = {'K', 38, 104};    // K, Up arrow, keypad 8
    assigns[stDown] = {'J', 40, 98};   // J, Down arrow, keypad 2
    assigns[stLeft] = {'H', 37, 100};  // H, Left arrow, keypad 4
    assigns[stRight] = {'L', 39, 102}; // L, Right arrow, keypad 6
    assigns[stButton1] = {'Z', 32, 0}; // Z, Space
    assigns[stButton2] = {'X', 13, 0}; // X, Enter
    assigns[stButton9] = {113, 0, 0};  // F2
    return assigns;
}

// Maps a raw position to -range..range, with 0 inside the dead zone and a linear rise from its
// edge. Example: dead zone 50, range 1000, stick at 75 per cent of its travel: (75 - 50) * 1000 /
// (100 - 50) = 500.
std::int32_t ScaleJoystickAxis(std::int32_t raw, int deadZone, int range)
{
    // Work in doubled units around the centre of travel (-0.5), so that both ends lie exactly
    // HalfSpan2 away from it and the scale is symmetric.
    constexpr std::int64_t HalfSpan2 = std::int64_t{JoystickAxisMax} - JoystickAxisMin;
    const std::int64_t zone = std::clamp(deadZone, 0, 100);
    const std::int64_t limit = std::max(range, 0);
    const std::int64_t offset2 =
        2 * std::int64_t{std::clamp(raw, JoystickAxisMin, JoystickAxisMax)} + 1;
    // Scaled by 100 so that it compares with a percentage of the span in whole numbers.
    const std::int64_t distance = (offset2 < 0 ? -offset2 : offset2) * 100;
    const std::int64_t edge = HalfSpan2 * zone;
    // Has to include equality: with a dead zone of 100 the full deflection equals the edge, and
    // returning here avoids dividing by zero below.
    if (distance <= edge)
        return 0;
    // Rounds down the magnitude and restores the sign afterwards, so left and right give mirrored
    // values.
    const std::int64_t value = (distance - edge) * limit / (HalfSpan2 * (100 - zone));
    return static_cast<std::int32_t>(offset2 < 0 ? -value : value);
}

namespace {
// One read; a source that lost its device gets it back and is read once more.
template <class Source, class Reading> bool ReadSource(Source& source, Reading& reading)
{
    // Tries again only once, so a device that stays lost cannot hold up the tick.
    TSourceRead result = source.Read(reading);
    if (result == TSourceRead::Lost && source.Acquire())
        result = source.Read(reading);
    return result == TSourceRead::Ok;
}

// Does no bounds check; the caller must make sure that four bytes follow at.
std::int32_t ReadCode(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::int32_t>(LoadLittleEndian32(bytes.data() + at));
}
} // namespace

// --- TCustomInput ---

TCustomInput::TCustomInput(TCustomDXInput& dxInput, bool enabled, bool bindInputStates)
    : BindInputStates(bindInputStates), dxInput_(dxInput), enabled_(enabled)
{
}

TCustomInput::~TCustomInput() = default;

void TCustomInput::SetEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    // Stored before reopening, because Open reads it. Before the component is open, Reopen does
    // nothing and the value waits for the first Open.
    enabled_ = enabled;
    Reopen();
}

void TCustomInput::SetForceFeedback(bool forceFeedback)
{
    if (forceFeedback_ == forceFeedback)
        return;
    forceFeedback_ = forceFeedback;
    Reopen();
}

bool TCustomInput::MayRead() const
{
    // For keyboard and joystick, opened_ implies a source, which lets Update dereference source_
    // unchecked.
    return opened_ && dxInput_.MayRead();
}

void TCustomInput::SetAccessMode(const TAccessMode& mode)
{
    if (TInputSource* source = Source())
        source->SetAccessMode(mode);
}

void TCustomInput::Acquire()
{
    if (TInputSource* source = Source())
        source->Acquire();
}

void TCustomInput::Reopen()
{
    dxInput_.ReopenDevice(*this);
}

// --- TKeyboard ---

TKeyboard::TKeyboard(TCustomDXInput& dxInput) : TCustomInput(dxInput), Assigns(DefaultKeyAssigns())
{
}

TKeyboard::~TKeyboard() = default;

void TKeyboard::ReadAssigns(std::span<const std::uint8_t> bytes)
{
    // The exact size is what keeps the reads below in bounds.
    if (bytes.size() != KeyAssignsSize)
        throw EDXInputError(
            FormatMessage(Msg::InvalidKeyAssigns, static_cast<std::int64_t>(bytes.size())));
    // Three codes of four bytes per state: state 2, key 1 is at 12 * 2 + 4 * 1 = 28.
    for (std::size_t state = 0; state < Assigns.size(); ++state)
        for (std::size_t k = 0; k < 3; ++k)
            Assigns[state][k] = ReadCode(bytes, 12 * state + 4 * k);
}

std::vector<std::uint8_t> TKeyboard::WriteAssigns() const
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(KeyAssignsSize);
    for (const TKeyAssign& assign : Assigns)
        for (std::int32_t code : assign) {
            // Low byte first, the order ReadAssigns expects; unsigned, so a negative code keeps
            // its bits.
            const auto u = static_cast<std::uint32_t>(code);
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<std::uint8_t>(u >> shift));
        }
    return bytes;
}

void TKeyboard::Update()
{
    // Cleared before the checks, so keys do not stay down when reading is not possible.
    KeyFlags.fill(0);
    States = {};
    if (!MayRead())
        return;
    if (!ReadSource(*source_, KeyFlags)) {
        // The failed read may have filled part of the array.
        KeyFlags.fill(0);
        return;
    }
    for (int state = 0; state < InputStateCount; ++state)
        for (std::int32_t code : Assigns[static_cast<std::size_t>(state)])
            if (KeyPressed(code)) {
                States.Include(static_cast<TInputState>(state));
                break;
            }
}

void TKeyboard::Open(TInputBackend* backend, bool direct)
{
    // Assigns source_ only if the conditions hold, so Close must come first, or an old source
    // would stay open.
    if (Enabled() && backend)
        source_ = backend->OpenKeyboard(direct);
    opened_ = source_ != nullptr;
}

void TKeyboard::Close()
{
    KeyFlags.fill(0);
    States = {};
    source_.reset();
    opened_ = false;
}

// --- TJoystick ---

TJoystick::TJoystick(TCustomDXInput& dxInput) : TCustomInput(dxInput) {}

TJoystick::~TJoystick() = default;

void TJoystick::SetID(int id)
{
    if (id_ == id)
        return;
    id_ = id;
    Reopen();
}

void TJoystick::SetDeadZone(int axis, int percent)
{
    deadZone_[static_cast<std::size_t>(axis)] = std::clamp(percent, 0, 100);
}

void TJoystick::SetRange(int axis, int range)
{
    range_[static_cast<std::size_t>(axis)] = std::max(range, 0);
}

// Puts everything in the neutral position, for a failed read as well as for a closed device.
void TJoystick::ClearReading()
{
    AxisX = AxisY = AxisZ = 0;
    POV = 0;
    Buttons.fill(0);
    States = {};
}

void TJoystick::Update()
{
    ClearReading();
    if (!MayRead())
        return;
    TJoystickReading reading;
    if (!ReadSource(*source_, reading))
        return;
    AxisX = ScaleJoystickAxis(reading.X, deadZone_[0], range_[0]);
    AxisY = ScaleJoystickAxis(reading.Y, deadZone_[1], range_[1]);
    AxisZ = ScaleJoystickAxis(reading.Z, deadZone_[2], range_[2]);
    POV = reading.POV;
    // Bit i becomes Buttons[i] and the state i places after stButton1, so the 32 button states
    // must be consecutive.
    for (int i = 0; i < 32; ++i)
        if (reading.Buttons >> i & 1) {
            Buttons[static_cast<std::size_t>(i)] = 0x80;
            States.Include(static_cast<TInputState>(stButton1 + i));
        }
    // Uses the scaled axes, so a stick within its dead zone gives no direction. Negative Y is up.
    if (AxisX < 0)
        States.Include(stLeft);
    if (AxisX > 0)
        States.Include(stRight);
    if (AxisY < 0)
        States.Include(stUp);
    if (AxisY > 0)
        States.Include(stDown);
}

void TJoystick::Open(TInputBackend* backend, bool direct)
{
    // A negative ID opens no joystick.
    if (Enabled() && id_ >= 0 && backend)
        source_ = backend->OpenJoystick(id_, direct);
    if (source_)
        source_->SetAutoCenter(AutoCenter);
    opened_ = source_ != nullptr;
}

void TJoystick::Close()
{
    ClearReading();
    source_.reset();
    opened_ = false;
}

// --- TMouse ---

TMouse::TMouse(TCustomDXInput& dxInput) : TCustomInput(dxInput, false, false) {}

// The mouse never opens and never reports a state.
void TMouse::Update()
{
    States = {};
}

void TMouse::Open(TInputBackend*, bool)
{
    opened_ = false;
}

void TMouse::Close()
{
    States = {};
    opened_ = false;
}

// --- TCustomDXInput ---

TCustomDXInput::TCustomDXInput(TComponent* owner)
    : TComponent(owner), Joystick(std::make_unique<TJoystick>(*this)),
      Keyboard(std::make_unique<TKeyboard>(*this)), Mouse(std::make_unique<TMouse>(*this)),
      form_(FindOwnerForm(this)), devices_{Joystick.get(), Keyboard.get(), Mouse.get()}
{
    // Checked before anything is registered, as the destructor does not run after a throw here.
    if (!form_)
        throw EDXInputError(std::string(Msg::FormNotFound));
    form_->AddWindowWatcher(this);
    activationListener_ =
        form_->Application().AddActivationListener([this](bool active) { AppActivated(active); });
}

TCustomDXInput::~TCustomDXInput()
{
    // The form and the application hold references to this object, so both registrations must go
    // before it does.
    CloseDevices();
    form_->Application().RemoveActivationListener(activationListener_);
    form_->RemoveWindowWatcher(this);
}

void TCustomDXInput::SetActiveOnly(bool activeOnly)
{
    if (activeOnly_ == activeOnly)
        return;
    activeOnly_ = activeOnly;
    if (opened_)
        ApplyAccessMode();
}

void TCustomDXInput::SetUseDirectInput(bool useDirectInput)
{
    if (useDirectInput_ == useDirectInput)
        return;
    // The choice is made when a source is opened, so all devices have to be opened again.
    useDirectInput_ = useDirectInput;
    if (opened_)
        Open();
}

void TCustomDXInput::Loaded()
{
    // Opening waits until here; setters called earlier only store their values.
    TComponent::Loaded();
    Open();
}

bool TCustomDXInput::IsForeground() const
{
    const TWindowBackend* window = form_->Application().Platform().Window;
    return window && form_->HandleAllocated() && window->IsForeground();
}

void TCustomDXInput::Update()
{
    TInputStates seen;
    for (TCustomInput* device : devices_) {
        device->Update();
        if (device->BindInputStates)
            seen |= device->States;
    }
    // The states that appeared are added and those that went are removed; so States follows
    // what the bound devices report now.
    const std::uint64_t now = seen.Bits(), before = PreviousStates.Bits();
    // Example: before {left, fire}, now {left, up} adds up and removes fire. Left is untouched, so
    // if it was taken out of States from elsewhere it stays out until let go and pressed again.
    States = TInputStates::FromBits((States.Bits() | (now & ~before)) & ~(before & ~now));
    PreviousStates = seen;
}

void TCustomDXInput::Open()
{
    // Also run when already open, so the old sources are released before new ones are requested.
    CloseDevices();
    TInputBackend* backend = form_->Application().Platform().Input;
    for (TCustomInput* device : devices_)
        device->Open(backend, useDirectInput_);
    opened_ = true;
    ApplyAccessMode();
    // Makes States current at once instead of at the next tick.
    Update();
}

void TCustomDXInput::CloseDevices()
{
    for (TCustomInput* device : devices_)
        device->Close();
}

void TCustomDXInput::ReopenDevice(TCustomInput& device)
{
    if (!opened_)
        return;
    device.Close();
    device.Open(form_->Application().Platform().Input, useDirectInput_);
    // A new source has not been told the mode yet.
    if (device.Opened())
        device.SetAccessMode(TAccessMode{activeOnly_});
}

void TCustomDXInput::ApplyAccessMode()
{
    for (TCustomInput* device : devices_)
        if (device->Opened())
            device->SetAccessMode(TAccessMode{activeOnly_});
}

void TCustomDXInput::AppActivated(bool active)
{
    // Only a gain of activation matters; a device lost later is regained in ReadSource.
    if (!active || !opened_ || !MayRead())
        return;
    for (TCustomInput* device : devices_)
        if (device->Opened())
            device->Acquire();
}

void TCustomDXInput::WindowShown()
{
    if (opened_)
        ApplyAccessMode();
}
