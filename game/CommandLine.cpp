/*
 * Turns the program's arguments into a TCommandLine, or into one whose Action is Error with a
 * message. ParseCommandLine goes through the arguments once: it splits off an inline value,
 * fetches a separate one where the option needs it, then stores the result. The first problem ends
 * the parse, and so does a request for help or the version. UsageText and VersionText only build
 * the text for those requests.
 */
#include "game/CommandLine.h"

#include <charconv>
#include <optional>

#ifndef VOLANTIS_VERSION
// Used when the build does not define the version; a definition must be a string literal, as
// VersionText appends it.
#define VOLANTIS_VERSION "unknown"
#endif

namespace {
TCommandLine Failed(std::string error)
{
    TCommandLine line;
    line.Action = TCommandLine::TAction::Error;
    line.Error = std::move(error);
    return line;
}

std::optional<int> ParseScale(std::string_view text)
{
    int value = 0;
    // from_chars stops at the first character that is no digit, so the end is compared too: "2x"
    // parses as 2 but is refused. Empty text and "+2" fail in from_chars itself.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > MaxScale)
        return std::nullopt;
    return value;
}
} // namespace

TCommandLine ParseCommandLine(std::span<const std::string_view> args)
{
    TCommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        // Optional, so that "--scale=" (an empty value) differs from "--scale" (value in the next
        // argument).
        std::optional<std::string_view> inlineValue;
        if (name.starts_with("--")) {
            // Splits at the first '=' only: "--record=a=b" names the file "a=b".
            if (const auto eq = name.find('='); eq != std::string_view::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        }
        // A new option with a value must be listed here as well as in the chain below, or its
        // value is never fetched.
        const bool wantsValue = name == "--scale" || name == "--record" || name == "--trace" ||
                                name == "--fit" || name == "--renderer";
        if (!wantsValue && inlineValue)
            return Failed("option " + std::string(name) + " takes no value");
        std::string_view value;
        if (wantsValue) {
            // The next argument is taken whatever it looks like, so "--record --trace" records to
            // a file named "--trace". The ++i keeps it from being parsed as an option.
            if (inlineValue)
                value = *inlineValue;
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return Failed("option " + std::string(name) + " needs a value");
        }
        // Returns at once: later arguments are not looked at, but an error in an earlier one has
        // already won.
        if (name == "--help" || name == "-h") {
            line.Action = TCommandLine::TAction::Help;
            return line;
        }
        if (name == "--version") {
            line.Action = TCommandLine::TAction::Version;
            return line;
        }
        if (name == "--fullscreen") {
            line.Fullscreen = true;
        } else if (name == "--scale") {
            const auto scale = ParseScale(value);
            // The limits are spelled out here and in UsageText while ParseScale tests MaxScale, so
            // they have to change together.
            if (!scale)
                return Failed("--scale wants a whole number from 1 to 8, not '" +
                              std::string(value) + "'");
            // A repeated option overwrites the earlier value; the last one counts.
            line.Scale = *scale;
        } else if (name == "--fit") {
            const auto fit = ParseFitMode(value);
            if (!fit)
                return Failed("--fit wants integer, aspect or stretch, not '" + std::string(value) +
                              "'");
            line.Fit = *fit;
        } else if (name == "--renderer") {
            const auto renderer = ParseRendererChoice(value);
            if (!renderer)
                return Failed("--renderer wants auto, software or gpu, not '" + std::string(value) +
                              "'");
            line.Renderer = *renderer;
        } else if (name == "--record" || name == "--trace") {
            // Reached by "--record=" or by an empty separate argument.
            if (value.empty())
                return Failed("option " + std::string(name) + " needs a file name");
            (name == "--record" ? line.RecordFile : line.TraceFile) = value;
        } else {
            return Failed("unknown option '" + std::string(args[i]) + "'");
        }
    }
    // Both names are empty by default, hence the first test. The comparison is of text only: "a"
    // and "./a" count as different files.
    if (!line.RecordFile.empty() && line.RecordFile == line.TraceFile)
        return Failed("--record and --trace name the same file");
    return line;
}

std::string UsageText()
{
    return "usage: volantis [--scale N] [--fullscreen] [--fit MODE] [--renderer WHO]\n"
           "                [--record FILE] [--trace FILE]\n"
           "       volantis --help | --version\n"
           "\n"
           "Options:\n"
           "  --scale N       open the window at N times 640 x 480 (N from 1 to 8), each pixel\n"
           "                  shown as an N x N block\n"
           "  --fullscreen    start in fullscreen (on the desktop's resolution)\n"
           "  --fit MODE      how a larger window or the screen is filled: integer (the\n"
           "                  largest whole scale, the default), aspect (the largest 4:3\n"
           "                  picture, pixel edges kept sharp) or stretch (all of it)\n"
           "  --renderer WHO  who scales the picture: auto (the graphics card where there is\n"
           "                  one, the default), software or gpu\n"
           "  --record FILE   write the input of every tick to FILE, as volantis-replay --input\n"
           "                  reads it\n"
           "  --trace FILE    write one CSV row per tick to FILE, as volantis-replay --trace does\n"
           "  --help          show this text\n"
           "  --version       show the version\n"
           "\n"
           "Keys:\n"
           "  Left arrow, H, keypad 4     turn anticlockwise\n"
           "  Right arrow, L, keypad 6    turn clockwise\n"
           "  Space, Z                    fire\n"
           "  keypad minus / keypad plus  lower / raise the speed\n"
           "  Alt+Enter, F11              fullscreen on or off\n"
           "  Escape                      quit\n"
           "A joystick works too: the stick turns and button 1 fires.\n";
}

std::string VersionText()
{
    return std::string("volantis ") + VOLANTIS_VERSION;
}
