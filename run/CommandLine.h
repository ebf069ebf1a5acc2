#pragma once

#include "platform/FitMode.h"
#include "platform/RendererChoice.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What the game was asked to do on its command line. Without options it plays as it always did:
// a 640 x 480 window, nothing read or written.
struct TCommandLine {
    enum class TAction { Play, Share, Clip, Help, Version, Error };
    TAction Action = TAction::Play;
    int Scale = 1; // the window at Scale times 640 x 480
    bool Fullscreen = false;
    // Whether the line named them (--scale; --fullscreen or --windowed; --fit): they then win
    // over the settings file and the remembered window.
    bool ScaleGiven = false, FullscreenGiven = false, FitGiven = false;
    TFitMode Fit = TFitMode::Integer; // how a larger window or screen is filled
    TRendererChoice Renderer = TRendererChoice::Auto;
    std::string ConfigFile; // empty: the settings file in its usual place
    std::string RecordFile; // empty: no recording
    std::string TraceFile;  // empty: no trace
    // A recorded flight to show instead of the player's input (PlayFile), as fast as the machine
    // draws and timed (TimedemoFile); empty: none. Continue hands the aircraft to the player
    // after the last tick played. Each names a file or holds a flight link.
    std::string PlayFile, TimedemoFile;
    // For TAction::Share: the flight (a file or a link) whose link to print.
    std::string ShareFile;
    bool Continue = false;
    // With --play: the flight starts at the moment after From, as if played there from tick 1
    // (none: from its start). For TAction::Clip: the flight (a file or a link), the clip file to
    // write and the stretch of ticks, From to To (none: from the first, to the last).
    std::string ClipFlight, ClipFile;
    std::optional<std::int64_t> From, To;
    std::string Error; // one line, for TAction::Error
};

inline constexpr int MaxScale = 8;

// Reads the arguments after the program name. Options take their value as the next argument or
// after '='; --help and --version win over everything after them.
TCommandLine ParseCommandLine(std::span<const std::string_view> args);

// The usage line, the options and the keys; what --help prints.
std::string UsageText();
// The line that follows an error that is not a mistake in the options, in place of the usage.
std::string SeeHelpText();
// "volantis VERSION".
std::string VersionText();
