#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A line of a script that cannot be read: what() is "line N: what"; words of the file in What are
// quoted in printable ASCII.
class EInputScriptError : public std::runtime_error {
public:
    EInputScriptError(int line, const std::string& what);
    int Line;
    std::string What;
};

// A scripted input for headless runs, one line per span of ticks (1-based, inclusive):
//   A-B CODE[,CODE...]       hold these virtual-key codes
//   A-B stick X Y            hold the first joystick's stick at this raw position (-32768..32767)
//   A-B button N[,N...]      hold these joystick buttons (1-based)
//   A-B none                 hold nothing (a recording ends with it where its last ticks were idle,
//                            so that the flight's length is in the file)
// Blank lines and text after '#' are ignored.
class TInputScript {
public:
    static TInputScript Parse(std::string_view text); // throws EInputScriptError

    struct TTickInput {
        std::array<bool, 256> Keys{};
        bool StickHeld = false;
        std::int32_t StickX = 0, StickY = 0;
        std::uint32_t Buttons = 0; // bit i: button i + 1
        friend bool operator==(const TTickInput&, const TTickInput&) = default;
    };
    // What is held during a tick.
    TTickInput At(std::int64_t tick) const;
    // The last tick any line names; 0 for a script without lines.
    std::int64_t LastTick() const;
    // The flight from tick 1 to LastTick as runs of ticks holding the same input, in order, each
    // run's input differing from the one before: what At gives, in one pass over the spans.
    void
    ForEachRun(const std::function<void(std::int64_t ticks, const TTickInput& input)>& visit) const;

private:
    enum class Kind { Keys, Stick, Buttons, None };
    struct Span {
        std::int64_t First, Last;
        Kind Type;
        std::vector<int> Values;
    };
    std::vector<Span> spans_;
};
