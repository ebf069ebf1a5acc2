/*
 * Turns the program's arguments into one TCommandLine and supplies the help and version texts.
 * ParseCommandLine reads from left to right, storing values as it goes, and then checks which
 * options may stand together, since that depends on the whole line. Nothing is printed or opened
 * here: a mistake comes back as a line whose action is Error, with the message in it, for the
 * caller to act on. No state is kept between calls.
 */
#include "run/CommandLine.h"

#include "platform/UserFolders.h"

#include <charconv>
#include <optional>

#ifndef VOLANTIS_VERSION
// Used when the build defines no VOLANTIS_VERSION; the build's own must be a string too, as
// VersionText appends it to one.
#define VOLANTIS_VERSION "unknown"
#endif

namespace {
// Starts from a fresh line, so options read before the mistake are dropped and only the action and
// the message are set.
TCommandLine Failed(std::string error)
{
    TCommandLine line;
    line.Action = TCommandLine::TAction::Error;
    line.Error = std::move(error);
    return line;
}

std::optional<std::int64_t> ParseTick(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end must be checked too: "12x"
    // yields 12 but is refused. An empty text, "+5" and a number too large for 64 bits fail
    // through ec, and "-1" parses but is below zero.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

std::optional<int> ParseScale(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The upper end is MaxScale, while the error in ParseCommandLine and the text in UsageText
    // spell out 8, so they must be changed together.
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > MaxScale)
        return std::nullopt;
    return value;
}

} // namespace

// args must not include the program's own name, which would be refused as an unknown option. The
// first mistake found ends the reading.
TCommandLine ParseCommandLine(std::span<const std::string_view> args)
{
    TCommandLine line;
    bool playing = false; // an option of a game played, which --share does not start
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::optional<std::string_view> inlineValue;
        if (name.starts_with("--")) {
            // Only the first equals sign splits, so "--config=a=b.conf" gives the name --config
            // and the value "a=b.conf". That matters for links, which hold an equals sign
            // themselves.
            if (const auto eq = name.find('='); eq != std::string_view::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        }
        // An option that takes a value must be listed here as well as in the chain below;
        // otherwise its value would be read as the next option.
        const bool wantsValue = name == "--scale" || name == "--record" || name == "--trace" ||
                                name == "--config" || name == "--play" || name == "--timedemo" ||
                                name == "--fit" || name == "--renderer" || name == "--share" ||
                                name == "--clip" || name == "--from" || name == "--to";
        if (!wantsValue && inlineValue)
            return Failed("option " + std::string(name) + " takes no value");
        std::string_view value;
        if (wantsValue) {
            // An equals sign counts as giving a value even with nothing after it, so "--config="
            // arrives below as an empty value and is refused there. A separate value is taken
            // whatever it looks like: "--record --trace" records to a file named "--trace".
            if (inlineValue)
                value = *inlineValue;
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return Failed("option " + std::string(name) + " needs a value");
        }
        // Returns without looking at what follows, though mistakes before it still win: "--help
        // --scale x" shows the help, "--scale x --help" fails.
        if (name == "--help" || name == "-h") {
            line.Action = TCommandLine::TAction::Help;
            return line;
        }
        if (name == "--version") {
            line.Action = TCommandLine::TAction::Version;
            return line;
        }
        // The names left out here may accompany --share or --clip or are those options themselves;
        // the checks after the loop sort them out. A new option counts as playing unless it is
        // added here.
        if (name != "--config" && name != "--share" && name != "--clip" && name != "--from" &&
            name != "--to")
            playing = true;
        if (name == "--fullscreen" || name == "--windowed") {
            // The last of the two wins. FullscreenGiven sets an explicit --windowed apart from no
            // option at all, as Fullscreen is false after --windowed.
            line.Fullscreen = name == "--fullscreen";
            line.FullscreenGiven = true;
        } else if (name == "--config") {
            if (value.empty())
                return Failed("option " + std::string(name) + " needs a file name");
            line.ConfigFile = value;
        } else if (name == "--scale") {
            const auto scale = ParseScale(value);
            if (!scale)
                return Failed("--scale wants a whole number from 1 to 8, not '" +
                              std::string(value) + "'");
            line.Scale = *scale;
            line.ScaleGiven = true;
        } else if (name == "--fit") {
            const auto fit = ParseFitMode(value);
            if (!fit)
                return Failed("--fit wants integer, aspect or stretch, not '" + std::string(value) +
                              "'");
            line.Fit = *fit;
            line.FitGiven = true;
        } else if (name == "--renderer") {
            const auto renderer = ParseRendererChoice(value);
            if (!renderer)
                return Failed("--renderer wants auto, software or gpu, not '" + std::string(value) +
                              "'");
            line.Renderer = *renderer;
        } else if (name == "--record" || name == "--trace") {
            if (value.empty())
                return Failed("option " + std::string(name) + " needs a file name");
            (name == "--record" ? line.RecordFile : line.TraceFile) = value;
        } else if (name == "--play" || name == "--timedemo") {
            if (value.empty())
                return Failed("option " + std::string(name) + " needs a file name");
            (name == "--play" ? line.PlayFile : line.TimedemoFile) = value;
        } else if (name == "--share") {
            if (value.empty())
                return Failed("option --share needs a file name or a link");
            line.ShareFile = value;
        } else if (name == "--clip") {
            // This option takes two arguments. Here i stands on the flight, or on the option
            // itself when the flight came after an equals sign, so in "--clip a b" and "--clip=a
            // b" alike the file to write is at i + 1.
            if (value.empty() || i + 1 >= args.size() || args[i + 1].empty())
                return Failed(
                    "option --clip needs a flight (a file or a link) and a file to write");
            line.ClipFlight = value;
            // Moving i on keeps the loop from reading the output file as an option.
            line.ClipFile = args[++i];
        } else if (name == "--from" || name == "--to") {
            // Tick 0 is let through because --from with --play may name it; the stricter lower end
            // for a clip is checked after the loop, when it is known whether --clip was given.
            const auto tick = ParseTick(value);
            // At most 40 characters of the value are quoted, so a long text given by mistake, such
            // as a link, does not flood the message.
            if (!tick)
                return Failed(std::string(name) + " wants a tick, a whole number from 0, not '" +
                              std::string(value.substr(0, 40)) + "'");
            (name == "--from" ? line.From : line.To) = tick;
        } else if (name == "--continue") {
            line.Continue = true;
        } else {
            return Failed("unknown option '" + std::string(args[i]) + "'");
        }
    }
    // The checks from here on need every option, so they do not depend on the order given. An
    // empty flight was refused above, so a non-empty ClipFlight means that --clip was given. Clips
    // come first because --from and --to are valid with them and would meet other rules below.
    if (!line.ClipFlight.empty()) {
        if (playing || !line.ShareFile.empty() || !line.ConfigFile.empty())
            return Failed("--clip goes alone, or with --from and --to");
        // A clip's stretch counts ticks from 1, both ends in it.
        for (const auto& [name, tick] :
             {std::pair{"--from", line.From}, std::pair{"--to", line.To}})
            if (tick && *tick < 1)
                return Failed(std::string(name) + " wants a tick, a whole number from 1, not '" +
                              std::to_string(*tick) + "'");
        line.Action = TCommandLine::TAction::Clip;
        return line;
    }
    // A clip has returned by now, and nothing else uses an end tick.
    if (line.To)
        return Failed("--to goes with --clip");
    if (!line.ShareFile.empty()) {
        // "--share f --scale 2" is refused here because --scale set playing, while "--share f
        // --config c" passes.
        if (playing)
            return Failed("--share goes alone, or with --config");
        line.Action = TCommandLine::TAction::Share;
        return line;
    }
    // The test for empty is needed: with neither option given both names are empty and would count
    // as the same file.
    if (!line.RecordFile.empty() && line.RecordFile == line.TraceFile)
        return Failed("--record and --trace name the same file");
    if (!line.PlayFile.empty() && !line.TimedemoFile.empty())
        return Failed("--play and --timedemo cannot go together");
    if (line.Continue && line.PlayFile.empty())
        return Failed("--continue goes with --play");
    // Only a flight being played can still use --from here: "--play f --from 0" passes,
    // "--timedemo f --from 5" does not.
    if (line.From && line.PlayFile.empty())
        return Failed("--from goes with --play or --clip");
    // A file written is made empty before the flight is read: it must not be the one read.
    const std::string& flight = line.PlayFile.empty() ? line.TimedemoFile : line.PlayFile;
    // PlayFile and TimedemoFile are not both set by now, so flight is the one being read, or empty
    // when there is none. The empty case is skipped, or a --record left out would equal it.
    // Pointers are used so that the address tells which option to name.
    for (const std::string* written : {&line.RecordFile, &line.TraceFile})
        if (!flight.empty() && *written == flight)
            return Failed("the flight to play and " +
                          std::string(written == &line.RecordFile ? "--record" : "--trace") +
                          " name the same file");
    // Action is not assigned on this path, so it keeps the value a new TCommandLine starts with.
    return line;
}

std::string UsageText()
{
    // The options, ranges and defaults are written out by hand, so a change in ParseCommandLine
    // needs one here too. The part on files comes from the platform through UserFilesHelp, turned
    // into a std::string because a literal and a string_view cannot be joined with +.
    return "usage: volantis [--scale N] [--fullscreen | --windowed] [--fit MODE] [--renderer WHO]\n"
           "                [--config FILE] [--record FILE] [--trace FILE]\n"
           "                [--play FILE|LINK [--from TICK] [--continue] | --timedemo FILE|LINK]\n"
           "       volantis --share FILE|LINK [--config FILE]\n"
           "       volantis --clip FILE|LINK OUT [--from TICK] [--to TICK]\n"
           "       volantis --help | --version\n"
           "\n"
           "Options:\n"
           "  --scale N       open the window at N times 640 x 480 (N from 1 to 8), each pixel\n"
           "                  shown as an N x N block\n"
           "  --fullscreen    start in fullscreen (on the desktop's resolution)\n"
           "  --windowed      start in a window\n"
           "  --fit MODE      how a larger window or the screen is filled: integer (the\n"
           "                  largest whole scale, the default), aspect (the largest 4:3\n"
           "                  picture, pixel edges kept sharp) or stretch (all of it)\n"
           "  --renderer WHO  who scales the picture: auto (the graphics card where there is\n"
           "                  one, the default), software or gpu\n"
           "  --config FILE   read the settings from FILE instead of the usual settings file\n"
           "  --record FILE   write the input of every tick to FILE, as volantis-replay --input\n"
           "                  reads it\n"
           "  --trace FILE    write one CSV row per tick to FILE, as volantis-replay --trace does\n"
           "  --play FILE     show the flight recorded in FILE (as --record writes it) tick for\n"
           "                  tick; the game ends after its last tick\n"
           "  --play LINK     the same for a flight shared as a link: https://...#flight=CODE,\n"
           "                  #flight=CODE or the bare CODE (a path that exists is a file,\n"
           "                  anything else is read as a link); a file may hold a link, and\n"
           "                  - reads the recording or the link from standard input\n"
           "                  (LINK#flight=CODE&t=SECONDS opens it at that moment)\n"
           "  --from TICK     with --play: start at the moment after that tick, as if played\n"
           "                  there from tick 1\n"
           "  --continue      with --play: after the last tick the player flies on (before\n"
           "                  it, any key of the game or a button takes over)\n"
           "  --timedemo FILE play the flight in FILE (or a link, or -) as fast as the\n"
           "                  machine draws it, then print ticks, seconds, ticks per second\n"
           "                  and tick times\n"
           "  --share FILE    print the link of the flight recorded in FILE (or of a link): the\n"
           "                  page set as web-page in the settings file with #flight=CODE, or\n"
           "                  without one the fragment #flight=CODE to append to any Volantis\n"
           "                  page\n"
           "  --clip FILE OUT write a video of the flight in FILE (or a link) to OUT: WebM (VP9\n"
           "                  and Opus), 1280 x 960, 50 frames a second, with its sound, at most\n"
           "                  140 s and 9.5 MB; --from TICK and --to TICK choose a stretch\n"
           "  --help          show this text\n"
           "  --version       show the version\n"
           "\n"
           "Keys (the settings file can choose others):\n"
           "  Left arrow, H, keypad 4           turn anticlockwise\n"
           "  Right arrow, L, keypad 6          turn clockwise\n"
           "  Space, Z                          fire\n"
           "  keypad minus, Page Down, -        lower the speed\n"
           "  keypad plus, Page Up, = or +      raise the speed\n"
           "  Alt+Enter, F11                    fullscreen on or off\n"
           "  P, Pause                          pause or go on\n"
           "  F12, Print Screen                 save a screenshot in the pictures folder\n"
           "  Escape                            quit\n"
           "\n"
           "Watching a flight (--play), the timeline in the window's title:\n"
           "  P, Pause                          pause or play\n"
           "  comma, full stop                  one tick back, one tick on (paused)\n"
           "  Shift+comma, Shift+full stop      one second back, one second on\n"
           "  [ and ]                           slower and faster: 1/8 to 8 times\n"
           "  Home, End                         the start, the last tick but one\n"
           "  0 to 9                            that many tenths into the flight\n"
           "  Enter                             fly on from here: the game is yours, and\n"
           "                                    --record writes the new whole flight\n"
           "  a key of the game, a button       fly on from here as well\n"
           "\n"
           "Game controllers (plugged in at any time):\n"
           "  left stick, d-pad                 turn\n"
           "  south button (A, cross)           fire\n"
           "  left trigger, left shoulder       lower the speed\n"
           "  right trigger, right shoulder     raise the speed\n"
           "A joystick without a controller mapping: the stick turns and button 1 fires.\n"
           "\n"
           "Files:\n" +
           std::string(UserFilesHelp()) +
           "The command line wins over the settings file, which wins over the state file.\n";
}

std::string SeeHelpText()
{
    return "see volantis --help";
}

std::string VersionText()
{
    // The first piece must be a std::string, since two literals cannot be added.
    return std::string("volantis ") + VOLANTIS_VERSION;
}
