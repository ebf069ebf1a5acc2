#pragma once

#include "core/Exception.h"
#include "platform/Component.h"
#include "platform/DXForm.h"
#include "platform/InputBackend.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

VOLANTIS_DECLARE_EXCEPTION(EDXInputError, Exception);

// The named input states; a state's value is its bit number in TInputStates.
enum TInputState : int {
    stUp,
    stDown,
    stLeft,
    stRight,
    stButton1,
    stButton2,
    stButton3,
    stButton4,
    stButton5,
    stButton6,
    stButton7,
    stButton8,
    stButton9,
    stButton10,
    stButton11,
    stButton12,
    stButton13,
    stButton14,
    stButton15,
    stButton16,
    stButton17,
    stButton18,
    stButton19,
    stButton20,
    stButton21,
    stButton22,
    stButton23,
    stButton24,
    stButton25,
    stButton26,
    stButton27,
    stButton28,
    stButton29,
    stButton30,
    stButton31,
    stButton32,
};
inline constexpr int InputStateCount = 36;

// A set of input states, bit n for the state of value n. Values outside the 36 states are
// never members.
class TInputStates {
public:
    constexpr TInputStates() = default;
    constexpr TInputStates(std::initializer_list<TInputState> states)
    {
        for (TInputState s : states)
            Include(s);
    }
    static constexpr TInputStates FromBits(std::uint64_t bits)
    {
        TInputStates set;
        set.bits_ = bits & AllBits;
        return set;
    }
    constexpr std::uint64_t Bits() const { return bits_; }

    constexpr bool Contains(TInputState s) const { return (bits_ & Bit(s)) != 0; }
    constexpr void Include(TInputState s) { bits_ |= Bit(s); }
    constexpr void Exclude(TInputState s) { bits_ &= ~Bit(s); }
    constexpr bool Empty() const { return bits_ == 0; }

    constexpr TInputStates operator|(TInputStates other) const
    {
        return FromBits(bits_ | other.bits_);
    }
    constexpr TInputStates& operator|=(TInputStates other)
    {
        bits_ |= other.bits_;
        return *this;
    }
    friend constexpr bool operator==(TInputStates, TInputStates) = default;

private:
    static constexpr std::uint64_t AllBits = (std::uint64_t{1} << InputStateCount) - 1;
    static constexpr std::uint64_t Bit(TInputState s)
    {
        return s >= 0 && s < InputStateCount ? std::uint64_t{1} << s : 0;
    }
    std::uint64_t bits_ = 0;
};

// The key codes assigned to each state, three per state in state order; 0 is no key.
using TKeyAssign = std::array<std::int32_t, 3>;
using TKeyAssignList = std::array<TKeyAssign, InputStateCount>;
// Its stored form: three little-endian signed 32-bit codes per state, state n at byte 12n.
inline constexpr std::size_t KeyAssignsSize = InputStateCount * 3 * 4;

// K/J/H/L and the arrows and keypad 8/2/4/6 for the directions, Z or Space and X or Enter for the
// first two buttons, F2 for button 9.
TKeyAssignList DefaultKeyAssigns();

// An axis value from a raw stick position (-32768 to 32767): 0 while the stick stands within
// deadZone percent of the half span around the centre of its travel, from there growing linearly
// to -range or +range at the ends. deadZone is taken within 0 to 100, range at least 0.
std::int32_t ScaleJoystickAxis(std::int32_t raw, int deadZone, int range);

class TCustomDXInput;

// One input device of the component. A device that is not open reports nothing.
class TCustomInput {
public:
    // A device starts enabled and bound unless it says otherwise.
    explicit TCustomInput(TCustomDXInput& dxInput, bool enabled = true,
                          bool bindInputStates = true);
    virtual ~TCustomInput();
    TCustomInput(const TCustomInput&) = delete;
    TCustomInput& operator=(const TCustomInput&) = delete;

    TCustomDXInput& DXInput() const { return dxInput_; }

    // Whether this device's states join the component's States.
    bool BindInputStates;
    // Changing either re-opens the device once the component is open.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool ForceFeedback() const { return forceFeedback_; }
    void SetForceFeedback(bool forceFeedback);
    // The stored force-feedback effect list; kept as read, never played.
    std::vector<std::uint8_t> Effects;

    bool Opened() const { return opened_; }
    // The states this device reported in its last update.
    TInputStates States;

    // Clears the last reading and, where allowed, reads the device anew.
    virtual void Update() = 0;

protected:
    friend class TCustomDXInput;
    // Opens the device's source if the device is enabled; opened_ tells whether it worked.
    virtual void Open(TInputBackend* backend, bool direct) = 0;
    // Clears the reading and States, releases the source.
    virtual void Close() = 0;
    // The open source, none while closed.
    virtual TInputSource* Source() const = 0;
    void SetAccessMode(const TAccessMode& mode);
    void Acquire();
    // Open and the component lets it read now (foreground rule).
    bool MayRead() const;
    void Reopen();

    bool opened_ = false;

private:
    TCustomDXInput& dxInput_;
    bool enabled_;
    bool forceFeedback_ = false;
};

class TKeyboard final : public TCustomInput {
public:
    explicit TKeyboard(TCustomDXInput& dxInput);
    ~TKeyboard() override;

    // Indexed by virtual-key code; bit 7 set means the key is down.
    std::array<std::uint8_t, 256> KeyFlags{};
    TKeyAssignList Assigns;

    // True exactly for a code from 1 to 255 whose key was down at the last update.
    bool KeyPressed(int code) const
    {
        return code >= 1 && code <= 255 && (KeyFlags[static_cast<std::size_t>(code)] & 0x80);
    }

    // The stored table (KeyAssignsSize bytes; any other size is an EDXInputError) and back.
    void ReadAssigns(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> WriteAssigns() const;

    void Update() override;

protected:
    void Open(TInputBackend* backend, bool direct) override;
    void Close() override;
    TInputSource* Source() const override { return source_.get(); }

private:
    std::unique_ptr<TKeyboardSource> source_;
};

class TJoystick final : public TCustomInput {
public:
    explicit TJoystick(TCustomDXInput& dxInput);
    ~TJoystick() override;

    // Which attached joystick (0 = the first); changing it re-opens the device.
    int ID() const { return id_; }
    void SetID(int id);
    bool AutoCenter = true;
    // Percent, kept within 0 to 100.
    int DeadZoneX() const { return deadZone_[0]; }
    int DeadZoneY() const { return deadZone_[1]; }
    int DeadZoneZ() const { return deadZone_[2]; }
    void SetDeadZoneX(int percent) { SetDeadZone(0, percent); }
    void SetDeadZoneY(int percent) { SetDeadZone(1, percent); }
    void SetDeadZoneZ(int percent) { SetDeadZone(2, percent); }
    // Kept at 0 or more.
    int RangeX() const { return range_[0]; }
    int RangeY() const { return range_[1]; }
    int RangeZ() const { return range_[2]; }
    void SetRangeX(int range) { SetRange(0, range); }
    void SetRangeY(int range) { SetRange(1, range); }
    void SetRangeZ(int range) { SetRange(2, range); }

    // The last reading: axes within minus to plus their range, the hat, and 32 button flags
    // (bit 7 set means pressed).
    std::int32_t AxisX = 0, AxisY = 0, AxisZ = 0;
    std::uint32_t POV = 0;
    std::array<std::uint8_t, 32> Buttons{};

    void Update() override;

protected:
    void Open(TInputBackend* backend, bool direct) override;
    void Close() override;
    TInputSource* Source() const override { return source_.get(); }

private:
    void SetDeadZone(int axis, int percent);
    void SetRange(int axis, int range);
    void ClearReading();

    std::unique_ptr<TJoystickSource> source_;
    int id_ = 0;
    std::array<int, 3> deadZone_{50, 50, 50};
    std::array<int, 3> range_{1000, 1000, 1000};
};

// The mouse: its stored settings are accepted, but this platform gives it no source, so it
// stays closed and reports nothing.
class TMouse final : public TCustomInput {
public:
    explicit TMouse(TCustomDXInput& dxInput);
    void Update() override;

protected:
    void Open(TInputBackend* backend, bool direct) override;
    void Close() override;
    TInputSource* Source() const override { return nullptr; }
};

// The input component: reads its devices once per Update and combines their states. It must sit
// on a form (somewhere among its owners), whose window decides the foreground rule. The form has
// to outlive it.
class TCustomDXInput : public TComponent, private TWindowWatcher {
public:
    explicit TCustomDXInput(TComponent* owner); // EDXInputError "Form not found"
    ~TCustomDXInput() override;

    // Read only while the form's window is the foreground window; changing it re-applies the
    // access mode of the open devices.
    bool ActiveOnly() const { return activeOnly_; }
    void SetActiveOnly(bool activeOnly);
    // Ask for the platform's direct input service; changing it re-opens the component.
    bool UseDirectInput() const { return useDirectInput_; }
    void SetUseDirectInput(bool useDirectInput);

    // The devices, created, opened and updated in this order.
    const std::unique_ptr<TJoystick> Joystick;
    const std::unique_ptr<TKeyboard> Keyboard;
    const std::unique_ptr<TMouse> Mouse;

    // The union of the bound device states seen by the previous Update.
    TInputStates PreviousStates;
    // What the game reads; only Update changes it.
    TInputStates States;

    TDXForm& Form() const { return *form_; }
    // Whether the component has been opened (after loading).
    bool Opened() const { return opened_; }

    void Loaded() override;
    // Reads every device, then turns on the states that appeared and off those that went.
    // Allocates nothing.
    void Update();

    // The form's window exists and is the foreground window.
    bool IsForeground() const;
    // The devices may read now: not ActiveOnly, or in the foreground.
    bool MayRead() const { return !activeOnly_ || IsForeground(); }

private:
    friend class TCustomInput;
    void Open();
    void CloseDevices();
    void ReopenDevice(TCustomInput& device);
    void ApplyAccessMode();
    void AppActivated(bool active);

    void WindowShown() override;
    void WindowDestroying() override {}
    void WindowExposed() override {}

    TDXForm* form_;
    std::array<TCustomInput*, 3> devices_;
    int activationListener_ = 0;
    bool activeOnly_ = true;
    bool useDirectInput_ = true;
    bool opened_ = false;
};

class TDXInput : public TCustomDXInput {
public:
    explicit TDXInput(TComponent* owner) : TCustomDXInput(owner) {}
};
