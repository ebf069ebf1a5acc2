#pragma once

#include <array>
#include <bitset>
#include <cstddef>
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
    // What is held during a tick (nothing outside 1 to LastTick), found among the runs.
    TTickInput At(std::int64_t tick) const;
    // The same for a player that goes on from the tick before: `run` is where the last call
    // found its tick, and the next tick is found in it or the next run at a constant cost.
    TTickInput At(std::int64_t tick, std::size_t& run) const;
    // The last tick any line names; 0 for a script without lines.
    std::int64_t LastTick() const { return last_; }
    // How many runs the flight holds.
    std::size_t RunCount() const { return runs_.size(); }
    // The flight from tick 1 to LastTick (or to upTo, when that is sooner) as runs of ticks
    // holding the same input, in order, each run's input differing from the one before.
    void ForEachRun(const std::function<void(std::int64_t ticks, const TTickInput& input)>& visit,
                    std::int64_t upTo = INT64_MAX) const;

private:
    // A run as kept: from First to the next run's First (or LastTick), in a fifth of the room
    // of a TTickInput.
    struct TRun {
        std::int64_t First;
        std::bitset<256> Keys;
        std::uint32_t Buttons;
        std::int16_t StickX, StickY;
        bool StickHeld;
    };
    static TTickInput Expand(const TRun& run);
    std::size_t FindRun(std::int64_t tick) const;

    std::vector<TRun> runs_;
    std::int64_t last_ = 0;
};
