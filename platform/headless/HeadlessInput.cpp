/*
 * Plays scripted input to the sources it opens. The setters write one shared key table and one
 * stick state, and each Read copies them out after Check has decided whether the source is lost,
 * failing or usable. Loss is tracked by comparing counters, so the backend needs no list of its
 * open sources.
 */
#include "platform/headless/HeadlessInput.h"

#include <algorithm>

// Both sources follow the backend's losses: a source acquired before the latest loss reads Lost,
// and so does a joystick whose position is no longer attached.
template <class Source> class THeadlessInput::TScriptedSource : public Source {
public:
    // Starts at the current loss count, so a new source can be read without a first Acquire.
    TScriptedSource(THeadlessInput& input, int joystickId)
        : input_(input), joystickId_(joystickId), acquiredAt_(input.losses_)
    {
        ++input_.OpenSources;
    }
    ~TScriptedSource() override { --input_.OpenSources; }

    bool Acquire() override
    {
        if (input_.AcquireFails || !Attached())
            return false;
        // Catches up with the loss count: after one loss, 0 against 1 reads Lost, and 1 against 1
        // reads again.
        acquiredAt_ = input_.losses_;
        ++input_.Acquires;
        return true;
    }
    void SetAccessMode(const TAccessMode& mode) override { input_.LastAccessMode = mode; }

protected:
    // Loss is tested before ReadFails, so a lost source reports Lost even while reads are set to
    // fail.
    TSourceRead Check() const
    {
        if (acquiredAt_ != input_.losses_ || !Attached())
            return TSourceRead::Lost;
        return input_.ReadFails ? TSourceRead::Failed : TSourceRead::Ok;
    }
    THeadlessInput& input_;

private:
    // The count is never below 0, so the keyboard's -1 always passes.
    bool Attached() const { return joystickId_ < input_.joystickCount_; }
    int joystickId_; // -1 for the keyboard, which is always there
    int acquiredAt_;
};

class THeadlessInput::TScriptedKeyboard final : public TScriptedSource<TKeyboardSource> {
public:
    explicit TScriptedKeyboard(THeadlessInput& input) : TScriptedSource(input, -1) {}
    TSourceRead Read(std::array<std::uint8_t, 256>& keyFlags) override
    {
        const TSourceRead result = Check();
        if (result == TSourceRead::Ok) {
            // The generic modifiers are added to the caller's copy, leaving the scripted table as
            // it was set. On any other result the caller's array is untouched.
            keyFlags = input_.keys_;
            AddGenericModifierKeys(keyFlags);
        }
        return result;
    }
};

class THeadlessInput::TScriptedJoystick final : public TScriptedSource<TJoystickSource> {
public:
    TScriptedJoystick(THeadlessInput& input, int id) : TScriptedSource(input, id) {}
    TSourceRead Read(TJoystickReading& reading) override
    {
        const TSourceRead result = Check();
        if (result == TSourceRead::Ok)
            reading = input_.stick_;
        return result;
    }
    void SetAutoCenter(bool autoCenter) override { input_.LastAutoCenter = autoCenter; }
};

THeadlessInput::THeadlessInput() = default;

std::unique_ptr<TKeyboardSource> THeadlessInput::OpenKeyboard(bool direct)
{
    // Recorded before the availability check, so a refused open leaves its flag too.
    LastDirect = direct;
    if (!KeyboardAvailable)
        return nullptr;
    ++KeyboardOpens;
    return std::make_unique<TScriptedKeyboard>(*this);
}

std::unique_ptr<TJoystickSource> THeadlessInput::OpenJoystick(int id, bool direct)
{
    LastDirect = direct;
    if (id < 0 || id >= joystickCount_)
        return nullptr;
    ++JoystickOpens;
    return std::make_unique<TScriptedJoystick>(*this, id);
}

void THeadlessInput::SetKey(int code, bool down)
{
    // The high bit, 0x80, marks a key as down.
    if (code >= 0 && code <= 255)
        keys_[static_cast<std::size_t>(code)] = down ? 0x80 : 0;
}

void THeadlessInput::SetKeys(const std::array<bool, 256>& down)
{
    for (std::size_t i = 0; i < keys_.size(); ++i)
        keys_[i] = down[i] ? 0x80 : 0;
}

void THeadlessInput::ReleaseKeys()
{
    keys_.fill(0);
}

void THeadlessInput::SetStick(std::int32_t x, std::int32_t y, std::int32_t z)
{
    // Values beyond the axis range are pinned to its ends, not rejected.
    stick_.X = std::clamp(x, JoystickAxisMin, JoystickAxisMax);
    stick_.Y = std::clamp(y, JoystickAxisMin, JoystickAxisMax);
    stick_.Z = std::clamp(z, JoystickAxisMin, JoystickAxisMax);
}

void THeadlessInput::SetPOV(std::uint32_t pov)
{
    stick_.POV = pov;
}

void THeadlessInput::SetButtons(std::uint32_t buttons)
{
    stick_.Buttons = buttons;
}

void THeadlessInput::SetJoystickCount(int count)
{
    // Attachment is checked live: a joystick dropped by a lower count reads again once the count
    // is raised, without Acquire, unless devices were lost meanwhile.
    joystickCount_ = count < 0 ? 0 : count;
}
