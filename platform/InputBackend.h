#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// The outcome of one read of an input source. Lost covers a device that lost its input or is not
// acquired: the reader may re-acquire it and read once more.
enum class TSourceRead { Ok, Lost, Failed };

// Access of an open source: always shared with other programs; foreground-only while the input
// component reads only for the foreground window.
struct TAccessMode {
    bool ForegroundOnly = true;
};

// What every input source can be asked besides reading it.
class TInputSource {
public:
    virtual ~TInputSource() = default;
    // Takes the device back after it was lost; false when it cannot.
    virtual bool Acquire() = 0;
    virtual void SetAccessMode(const TAccessMode& mode) = 0;
};

// The keyboard as 256 down flags indexed by Windows virtual-key code.
class TKeyboardSource : public TInputSource {
public:
    // Writes every entry: 128 for a key that is down, 0 otherwise. The keypad keys report their
    // keypad codes whatever Num Lock says; Shift, Ctrl and Alt report their generic code
    // (16, 17, 18) together with their left or right code (160 to 165).
    virtual TSourceRead Read(std::array<std::uint8_t, 256>& keyFlags) = 0;
};

// One raw joystick reading: axes in the device's own range -32768 to 32767 (centre of travel
// between -1 and 0), the hat in hundredths of a degree clockwise from forward or 0xFFFFFFFF when
// centred, and the buttons as bits (bit i: button i + 1).
struct TJoystickReading {
    std::int32_t X = 0, Y = 0, Z = 0;
    std::uint32_t POV = 0xFFFFFFFFu;
    std::uint32_t Buttons = 0;
};

inline constexpr std::int32_t JoystickAxisMin = -32768;
inline constexpr std::int32_t JoystickAxisMax = 32767;

class TJoystickSource : public TInputSource {
public:
    // Lost: the stick was pulled or is not acquired.
    virtual TSourceRead Read(TJoystickReading& reading) = 0;
    // Self-centring of a force-feedback stick; sticks without it ignore this.
    virtual void SetAutoCenter(bool autoCenter) = 0;
};

// The generic Shift, Ctrl or Alt code (16 to 18) of a left or right one (160 to 165); any other
// code stands for itself.
constexpr std::uint8_t GenericModifierKey(std::uint8_t code)
{
    return code >= 160 && code <= 165 ? static_cast<std::uint8_t>(16 + (code - 160) / 2) : code;
}

// A down left or right Shift, Ctrl or Alt also marks its generic code, as the system's key-state
// table does; every keyboard source applies this to what it read.
inline void AddGenericModifierKeys(std::array<std::uint8_t, 256>& keyFlags)
{
    for (std::uint8_t code = 160; code <= 165; ++code)
        if (keyFlags[code] & 0x80)
            keyFlags[GenericModifierKey(code)] = 0x80;
}

// Where the input component gets its sources. `direct` asks for the platform's direct input
// service; a backend without one silently serves the plain system source instead.
class TInputBackend {
public:
    virtual ~TInputBackend() = default;
    // None when the keyboard device cannot be created.
    virtual std::unique_ptr<TKeyboardSource> OpenKeyboard(bool direct) = 0;
    // The attached joystick at position id (0 = the first); none when there is no such
    // joystick or it cannot be opened.
    virtual std::unique_ptr<TJoystickSource> OpenJoystick(int id, bool direct) = 0;
};
