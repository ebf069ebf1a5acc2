#pragma once

#include "flights/InputScript.h"
#include "platform/InputBackend.h"

#include <cstdint>
#include <memory>
#include <ostream>

// An input backend that hands out the sources of another and remembers what they read, so the
// program can write down, tick by tick, the input the game saw. The inner backend must outlive
// this one and every source it hands out.
class TRecordingInput final : public TInputBackend {
public:
    explicit TRecordingInput(TInputBackend& inner) : inner_(inner) {}

    std::unique_ptr<TKeyboardSource> OpenKeyboard(bool direct) override;
    std::unique_ptr<TJoystickSource> OpenJoystick(int id, bool direct) override;

    // What the sources read since the last call, the last good read of each winning; a source
    // that read nothing good holds nothing.
    TInputScript::TTickInput TakeTick();

private:
    class TKeyboard;
    class TJoystick;
    friend class TKeyboard;
    friend class TJoystick;

    TInputBackend& inner_;
    TInputScript::TTickInput seen_;
    // The joystick the game reads is the first it opened; later ones are not recorded.
    const void* recordedJoystick_ = nullptr;
};

// Writes the input of consecutive ticks as an input script: the same keys, stick position or
// buttons held over consecutive ticks become one line `A-B ...`. Every line is written whole.
class TInputRecordWriter {
public:
    explicit TInputRecordWriter(std::ostream& out) : out_(out) {}
    // The input of the next ticks (ticks count from 1).
    void Add(const TInputScript::TTickInput& input, std::int64_t ticks = 1);
    // Writes the spans still open and, where the last ticks held nothing, a line `A-B none` for
    // them, so that what is written tells the flight's length whenever the writing stops; Add
    // may follow and starts new spans. A span with no tick since the last Finish is not written.
    void Finish();

private:
    void CloseKeys();
    void CloseStick();
    void CloseButtons();

    std::ostream& out_;
    std::int64_t tick_ = 0;
    TInputScript::TTickInput held_;
    std::int64_t keysFrom_ = 0, stickFrom_ = 0, buttonsFrom_ = 0;
    std::int64_t writtenTo_ = 0; // the last tick a written line names
};
