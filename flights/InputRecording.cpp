/*
 * Wraps another backend's sources so that each good read also leaves a copy in the shared seen_,
 * which TakeTick hands over and clears once per tick. TInputRecordWriter then turns such per-tick
 * inputs into script lines: Add closes a kind's span when its value changes, and Finish closes
 * what is still open. The two halves meet only in TTickInput, so the writer also works on input
 * from elsewhere.
 */
#include "flights/InputRecording.h"

// Writes into the owner's seen_ on every good read, so the TRecordingInput must outlive the source
// it returned.
class TRecordingInput::TKeyboard final : public TKeyboardSource {
public:
    TKeyboard(TRecordingInput& owner, std::unique_ptr<TKeyboardSource> inner)
        : owner_(owner), inner_(std::move(inner))
    {
    }
    TSourceRead Read(std::array<std::uint8_t, 256>& keyFlags) override
    {
        const TSourceRead result = inner_->Read(keyFlags);
        // A failed read leaves seen_ alone, so an earlier good read of the same tick still counts.
        // Bit 0x80 of a flag byte marks the key as down; the other bits are dropped.
        if (result == TSourceRead::Ok)
            for (std::size_t code = 0; code < keyFlags.size(); ++code)
                owner_.seen_.Keys[code] = (keyFlags[code] & 0x80) != 0;
        return result;
    }
    bool Acquire() override { return inner_->Acquire(); }
    void SetAccessMode(const TAccessMode& mode) override { inner_->SetAccessMode(mode); }

private:
    TRecordingInput& owner_;
    std::unique_ptr<TKeyboardSource> inner_;
};

class TRecordingInput::TJoystick final : public TJoystickSource {
public:
    TJoystick(TRecordingInput& owner, std::unique_ptr<TJoystickSource> inner)
        : owner_(owner), inner_(std::move(inner))
    {
    }
    TSourceRead Read(TJoystickReading& reading) override
    {
        const TSourceRead result = inner_->Read(reading);
        // Only the address is compared, so a second joystick still serves its reader but leaves
        // seen_ untouched. A stick at 0, 0 is recorded as not held, which lets a centred stick
        // produce no line.
        if (result == TSourceRead::Ok && owner_.recordedJoystick_ == this) {
            owner_.seen_.StickHeld = reading.X != 0 || reading.Y != 0;
            owner_.seen_.StickX = owner_.seen_.StickHeld ? reading.X : 0;
            owner_.seen_.StickY = owner_.seen_.StickHeld ? reading.Y : 0;
            owner_.seen_.Buttons = reading.Buttons;
        }
        return result;
    }
    bool Acquire() override { return inner_->Acquire(); }
    void SetAccessMode(const TAccessMode& mode) override { inner_->SetAccessMode(mode); }
    void SetAutoCenter(bool autoCenter) override { inner_->SetAutoCenter(autoCenter); }

private:
    TRecordingInput& owner_;
    std::unique_ptr<TJoystickSource> inner_;
};

std::unique_ptr<TKeyboardSource> TRecordingInput::OpenKeyboard(bool direct)
{
    auto inner = inner_.OpenKeyboard(direct);
    if (!inner)
        return nullptr;
    return std::make_unique<TKeyboard>(*this, std::move(inner));
}

std::unique_ptr<TJoystickSource> TRecordingInput::OpenJoystick(int id, bool direct)
{
    auto inner = inner_.OpenJoystick(id, direct);
    if (!inner)
        return nullptr;
    auto source = std::make_unique<TJoystick>(*this, std::move(inner));
    if (!recordedJoystick_)
        recordedJoystick_ = source.get();
    return source;
}

TInputScript::TTickInput TRecordingInput::TakeTick()
{
    TInputScript::TTickInput tick = seen_;
    // Without the reset, a tick in which no read succeeds would repeat the input of the tick
    // before.
    seen_ = {};
    return tick;
}

namespace {
bool AnyKey(const TInputScript::TTickInput& input)
{
    for (bool down : input.Keys)
        if (down)
            return true;
    return false;
}
} // namespace

void TInputRecordWriter::CloseKeys()
{
    // Right after Finish the start lies at tick_ + 1; the second test then keeps out a line whose
    // end comes before its start.
    if (!AnyKey(held_) || keysFrom_ > tick_)
        return;
    writtenTo_ = tick_;
    out_ << keysFrom_ << '-' << tick_;
    char separator = ' ';
    for (std::size_t code = 0; code < held_.Keys.size(); ++code)
        if (held_.Keys[code]) {
            out_ << separator << code;
            separator = ',';
        }
    out_ << '\n';
}

void TInputRecordWriter::CloseStick()
{
    if (!held_.StickHeld || stickFrom_ > tick_)
        return;
    writtenTo_ = tick_;
    out_ << stickFrom_ << '-' << tick_ << " stick " << held_.StickX << ' ' << held_.StickY << '\n';
}

void TInputRecordWriter::CloseButtons()
{
    if (!held_.Buttons || buttonsFrom_ > tick_)
        return;
    writtenTo_ = tick_;
    out_ << buttonsFrom_ << '-' << tick_ << " button";
    char separator = ' ';
    // Bit 0 is written as button 1: a mask of 5 gives "button 1,3".
    for (int bit = 0; bit < 32; ++bit)
        if (held_.Buttons & (1u << bit)) {
            out_ << separator << bit + 1;
            separator = ',';
        }
    out_ << '\n';
}

// The spans are compared before tick_ advances, so tick_ is still the last tick of the old value.
// Key 37 held for 3 ticks and then released writes "1-3 37" and sets keysFrom_ to 4.
void TInputRecordWriter::Add(const TInputScript::TTickInput& input, std::int64_t ticks)
{
    // Each kind's span ends at the tick before its value changes.
    if (input.Keys != held_.Keys) {
        CloseKeys();
        held_.Keys = input.Keys;
        keysFrom_ = tick_ + 1;
    }
    if (input.StickHeld != held_.StickHeld || input.StickX != held_.StickX ||
        input.StickY != held_.StickY) {
        CloseStick();
        held_.StickHeld = input.StickHeld;
        held_.StickX = input.StickX;
        held_.StickY = input.StickY;
        stickFrom_ = tick_ + 1;
    }
    if (input.Buttons != held_.Buttons) {
        CloseButtons();
        held_.Buttons = input.Buttons;
        buttonsFrom_ = tick_ + 1;
    }
    tick_ += ticks;
}

void TInputRecordWriter::Finish()
{
    CloseKeys();
    CloseStick();
    CloseButtons();
    const std::int64_t next = tick_ + 1;
    // held_ is kept, so if the same input goes on after Finish, its next line starts at this tick
    // without Add seeing a change.
    keysFrom_ = stickFrom_ = buttonsFrom_ = next;
    // With keys written up to tick 3 and idle ticks up to 10, this adds "4-10 none". Idle gaps
    // before a later line get no line of their own.
    if (tick_ > writtenTo_) {
        out_ << writtenTo_ + 1 << '-' << tick_ << " none\n";
        writtenTo_ = tick_;
    }
    out_.flush();
}
