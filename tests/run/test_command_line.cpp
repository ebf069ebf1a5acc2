// The command line as a pure function: each row an argument list and what it must give.
#include "run/CommandLine.h"

#include "platform/UserFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {
using A = TCommandLine::TAction;

// Args leaves out the program's name. In a row that expects an error only Action and ErrorPart are
// compared; its other values are filler.
struct Case {
    std::vector<std::string_view> Args;
    A Action;
    int Scale;
    bool Fullscreen;
    std::string Record, Trace;
    std::string ErrorPart; // a piece of the one-line error
};

// Labels a failing row with its arguments, each followed by a space: {"--scale", "2"} gives
// "--scale 2 ". An empty argument shows as nothing but its space.
std::string Joined(const std::vector<std::string_view>& args)
{
    std::string joined;
    // A string_view has no + with a character, so each argument becomes a string first.
    for (const auto a : args)
        joined += std::string(a) + ' ';
    return joined;
}
} // namespace

TEST(CommandLine, TableOfArgumentLists)
{
    // A scale runs from 1 to 8, with 0 and 9 as the refused neighbours, and the whole value must
    // be a number, so "2x" fails although it starts with one. --help ends the reading: the
    // "--bogus" after it is not reported, while the scale of 2 read before it stays. An option
    // without its value ("--scale") and one with an empty value ("--scale=") get different
    // messages.
    const Case cases[] = {
        {{}, A::Play, 1, false, "", "", ""},
        {{"--scale", "2"}, A::Play, 2, false, "", "", ""},
        {{"--scale=8"}, A::Play, 8, false, "", "", ""},
        {{"--scale", "1"}, A::Play, 1, false, "", "", ""},
        {{"--fullscreen"}, A::Play, 1, true, "", "", ""},
        {{"--record", "r.input", "--trace=t.csv", "--scale", "3", "--fullscreen"},
         A::Play,
         3,
         true,
         "r.input",
         "t.csv",
         ""},
        {{"--help"}, A::Help, 1, false, "", "", ""},
        {{"-h"}, A::Help, 1, false, "", "", ""},
        {{"--scale", "2", "--help", "--bogus"}, A::Help, 2, false, "", "", ""},
        {{"--version"}, A::Version, 1, false, "", "", ""},
        {{"--bogus"}, A::Error, 1, false, "", "", "unknown option '--bogus'"},
        {{"play"}, A::Error, 1, false, "", "", "unknown option 'play'"},
        {{"--scale"}, A::Error, 1, false, "", "", "--scale needs a value"},
        {{"--scale", "0"}, A::Error, 1, false, "", "", "not '0'"},
        {{"--scale", "9"}, A::Error, 1, false, "", "", "not '9'"},
        {{"--scale", "2x"}, A::Error, 1, false, "", "", "not '2x'"},
        {{"--scale", "-1"}, A::Error, 1, false, "", "", "not '-1'"},
        {{"--scale="}, A::Error, 1, false, "", "", "not ''"},
        {{"--fullscreen=yes"}, A::Error, 1, false, "", "", "--fullscreen takes no value"},
        {{"--record"}, A::Error, 1, false, "", "", "--record needs a value"},
        {{"--trace="}, A::Error, 1, false, "", "", "--trace needs a file name"},
        {{"--record", "same", "--trace", "same"}, A::Error, 1, false, "", "", "the same file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.Args));
        const TCommandLine line = ParseCommandLine(c.Args);
        EXPECT_EQ(line.Action, c.Action);
        // A refused line promises nothing about its other fields, so the row ends after the
        // message.
        if (c.Action == A::Error) {
            EXPECT_NE(line.Error.find(c.ErrorPart), std::string::npos) << line.Error;
            EXPECT_EQ(line.Error.find('\n'), std::string::npos) << "one line";
            continue;
        }
        // Help and Version rows come through here too, which is how the scale of 2 given before
        // --help gets checked.
        EXPECT_EQ(line.Error, "");
        EXPECT_EQ(line.Scale, c.Scale);
        EXPECT_EQ(line.Fullscreen, c.Fullscreen);
        EXPECT_EQ(line.RecordFile, c.Record);
        EXPECT_EQ(line.TraceFile, c.Trace);
    }
}

TEST(CommandLine, RecordedFlightsToPlayOrTime)
{
    // Playing and timing a flight are both Action Play; which of PlayFile and TimedemoFile is
    // filled tells them apart.
    struct FlightCase {
        std::vector<std::string_view> Args;
        A Action;
        std::string Play, Timedemo;
        bool Continue;
        std::string ErrorPart;
    };
    // --continue is accepted before --play as well as after it, so whether options fit together
    // can be judged only once the whole line is read. A flight may not also be the file that
    // --record or --trace names. A link is kept as it was typed: "#flight=AbgX" arrives whole in
    // PlayFile, with its own '=' untouched.
    const FlightCase cases[] = {
        {{"--play", "f.input"}, A::Play, "f.input", "", false, ""},
        {{"--play=f.input", "--continue"}, A::Play, "f.input", "", true, ""},
        {{"--continue", "--play", "f.input", "--trace", "t.csv"}, A::Play, "f.input", "", true, ""},
        {{"--timedemo", "f.input"}, A::Play, "", "f.input", false, ""},
        {{"--timedemo", "f.input", "--fullscreen"}, A::Play, "", "f.input", false, ""},
        {{"--play"}, A::Error, "", "", false, "--play needs a value"},
        {{"--timedemo="}, A::Error, "", "", false, "--timedemo needs a file name"},
        {{"--continue"}, A::Error, "", "", false, "--continue goes with --play"},
        {{"--timedemo", "f", "--continue"}, A::Error, "", "", false, "--continue goes with --play"},
        {{"--continue=yes", "--play", "f"}, A::Error, "", "", false, "takes no value"},
        {{"--play", "a", "--timedemo", "b"}, A::Error, "", "", false, "cannot go together"},
        {{"--play", "f", "--record", "f"}, A::Error, "", "", false, "--record name the same"},
        {{"--timedemo", "f", "--trace", "f"}, A::Error, "", "", false, "--trace name the same"},
        {{"--play", "#flight=AbgX"}, A::Play, "#flight=AbgX", "", false, ""},
    };
    for (const FlightCase& c : cases) {
        SCOPED_TRACE(Joined(c.Args));
        const TCommandLine line = ParseCommandLine(c.Args);
        // A wrong action ends the whole test here, since the fields below would mean little; the
        // first table uses EXPECT_EQ and goes on to its next row.
        ASSERT_EQ(line.Action, c.Action);
        if (c.Action == A::Error) {
            EXPECT_NE(line.Error.find(c.ErrorPart), std::string::npos) << line.Error;
            continue;
        }
        EXPECT_EQ(line.PlayFile, c.Play);
        EXPECT_EQ(line.TimedemoFile, c.Timedemo);
        EXPECT_EQ(line.Continue, c.Continue);
    }
}

TEST(CommandLine, ShareGoesAloneOrWithTheSettingsFile)
{
    struct ShareCase {
        std::vector<std::string_view> Args;
        A Action;
        std::string Share, Config, ErrorPart;
    };
    // --config may stand on either side of --share, but an option such as --scale is refused even
    // when it comes first. The link holds a second '=', so an option must be split from its value
    // at the first one. --help wins over --share instead of clashing with it.
    const ShareCase cases[] = {
        {{"--share", "f.input"}, A::Share, "f.input", "", ""},
        {{"--config", "c.conf", "--share=https://e.org/#flight=A"},
         A::Share,
         "https://e.org/#flight=A",
         "c.conf",
         ""},
        {{"--share"}, A::Error, "", "", "--share needs a value"},
        {{"--share="}, A::Error, "", "", "--share needs a file name or a link"},
        {{"--share", "f", "--play", "g"}, A::Error, "", "", "--share goes alone"},
        {{"--scale", "2", "--share", "f"}, A::Error, "", "", "--share goes alone"},
        {{"--share", "f", "--record", "r"}, A::Error, "", "", "--share goes alone"},
        {{"--share", "f", "--help"}, A::Help, "", "", ""},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(Joined(c.Args));
        const TCommandLine line = ParseCommandLine(c.Args);
        ASSERT_EQ(line.Action, c.Action);
        // The --help row matches neither branch: its action, checked above, is all it has to show.
        if (c.Action == A::Error) {
            EXPECT_NE(line.Error.find(c.ErrorPart), std::string::npos) << line.Error;
        } else if (c.Action == A::Share) {
            EXPECT_EQ(line.ShareFile, c.Share);
            EXPECT_EQ(line.ConfigFile, c.Config);
        }
    }
}

TEST(CommandLine, ClipTakesAFlightAndAFileAndAStretchOfIt)
{
    // From and To are optional so that an end left out differs from any tick. They are 64 bits
    // wide, as one row's tick does not fit in 32.
    struct ClipCase {
        std::vector<std::string_view> Args;
        A Action;
        std::string Flight, Out;
        std::optional<std::int64_t> From, To;
        std::string ErrorPart;
    };
    // --clip takes two arguments, the flight as its value and the output file as the next one,
    // even when the flight is joined on with '=' as in the second row. An empty output name counts
    // as missing. Ticks start at 1 and must be plain digits, so "0", "-5" and "1e3" are refused,
    // while 9000000000, beyond the 4294967295 that 32 bits can hold, is read in full. --from alone
    // is an error, and --to is refused with --play although --from's message allows it there.
    const ClipCase cases[] = {
        {{"--clip", "f.input", "out.webm"}, A::Clip, "f.input", "out.webm", {}, {}, ""},
        {{"--from", "1001", "--clip=#flight=A", "o.webm", "--to=1400"},
         A::Clip,
         "#flight=A",
         "o.webm",
         1001,
         1400,
         ""},
        {{"--clip", "f", "o", "--to", "9000000000"}, A::Clip, "f", "o", {}, 9000000000, ""},
        {{"--clip", "f"},
         A::Error,
         "",
         "",
         {},
         {},
         "--clip needs a flight (a file or a link) and a file"},
        {{"--clip", "f", ""}, A::Error, "", "", {}, {}, "--clip needs a flight"},
        {{"--clip"}, A::Error, "", "", {}, {}, "--clip needs a value"},
        {{"--clip", "f", "o", "--from", "0"},
         A::Error,
         "",
         "",
         {},
         {},
         "--from wants a tick, a whole number from 1, not '0'"},
        {{"--clip", "f", "o", "--to", "1e3"}, A::Error, "", "", {}, {}, "--to wants a tick"},
        {{"--clip", "f", "o", "--from", "-5"}, A::Error, "", "", {}, {}, "--from wants a tick"},
        {{"--clip", "f", "o", "--scale", "2"},
         A::Error,
         "",
         "",
         {},
         {},
         "--clip goes alone, or with --from and --to"},
        {{"--play", "g", "--clip", "f", "o"}, A::Error, "", "", {}, {}, "--clip goes alone"},
        {{"--clip", "f", "o", "--share", "g"}, A::Error, "", "", {}, {}, "--clip goes alone"},
        {{"--config", "c", "--clip", "f", "o"}, A::Error, "", "", {}, {}, "--clip goes alone"},
        {{"--from", "5"}, A::Error, "", "", {}, {}, "--from goes with --play or --clip"},
        {{"--play", "g", "--to", "5"}, A::Error, "", "", {}, {}, "--to goes with --clip"},
        {{"--clip", "f", "o", "--help"}, A::Help, "", "", {}, {}, ""},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(Joined(c.Args));
        const TCommandLine line = ParseCommandLine(c.Args);
        ASSERT_EQ(line.Action, c.Action);
        if (c.Action == A::Error) {
            EXPECT_NE(line.Error.find(c.ErrorPart), std::string::npos) << line.Error;
        } else if (c.Action == A::Clip) {
            EXPECT_EQ(line.ClipFlight, c.Flight);
            EXPECT_EQ(line.ClipFile, c.Out);
            // An unset optional equals only another unset one, so a parser that filled in 0 for a
            // missing end would fail here.
            EXPECT_EQ(line.From, c.From);
            EXPECT_EQ(line.To, c.To);
        }
    }
}

TEST(CommandLine, UsageNamesEveryOptionAndTheKeys)
{
    const std::string usage = UsageText();
    // Each piece must stand in the usage text exactly as written, so rewording or rewrapping the
    // help can break this test. The two halves of the standard input piece are joined by the
    // compiler into one string and must be found without a line break between them.
    for (const char* part : {"--scale N",
                             "--fullscreen",
                             "--record FILE",
                             "--trace FILE",
                             "--help",
                             "--version",
                             "Escape",
                             "Alt+Enter, F11",
                             "Space, Z",
                             "--play FILE",
                             "--continue",
                             "--timedemo FILE",
                             "P, Pause",
                             "F12, Print Screen",
                             "--play LINK",
                             "--share FILE",
                             "web-page",
                             "#flight=CODE",
                             "a file may hold a link",
                             "- reads the recording or the link from "
                             "standard input",
                             "--clip FILE OUT",
                             "--from TICK",
                             "--to TICK"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    // rfind with position 0 can match only at the very start, which makes it a test of how the
    // text begins.
    EXPECT_EQ(usage.rfind("usage: volantis", 0), 0u);
    EXPECT_EQ(VersionText().rfind("volantis ", 0), 0u);
    EXPECT_NE(VersionText(), "volantis unknown");
}

TEST(CommandLine, SettingsFileAndWindowModeOptions)
{
    // The Given flags tell an option that was typed from a default with the same value: "--scale
    // 1" leaves the scale at 1, as an empty line does, but sets ScaleGiven.
    struct Row {
        std::vector<std::string_view> Args;
        bool ScaleGiven, FullscreenGiven, Fullscreen;
        std::string Config;
    };
    // --windowed sets FullscreenGiven with Fullscreen false, so a choice of window differs from no
    // choice at all. When both modes are given the last one wins, whichever it is. Each row names
    // its type because the compiler cannot work out the element type of a bare list of braces.
    for (const Row& r : {
             Row{{}, false, false, false, ""},
             Row{{"--scale", "1"}, true, false, false, ""},
             Row{{"--fullscreen"}, false, true, true, ""},
             Row{{"--windowed"}, false, true, false, ""},
             Row{{"--fullscreen", "--windowed"}, false, true, false, ""},
             Row{{"--windowed", "--fullscreen"}, false, true, true, ""},
             Row{{"--config", "my.conf"}, false, false, false, "my.conf"},
             Row{{"--config=/etc/v.conf", "--scale=2"}, true, false, false, "/etc/v.conf"},
         }) {
        const TCommandLine line = ParseCommandLine(r.Args);
        ASSERT_EQ(line.Action, A::Play) << line.Error;
        EXPECT_EQ(line.ScaleGiven, r.ScaleGiven);
        EXPECT_EQ(line.FullscreenGiven, r.FullscreenGiven);
        EXPECT_EQ(line.Fullscreen, r.Fullscreen);
        EXPECT_EQ(line.ConfigFile, r.Config);
    }
    // These messages are compared whole, not by a piece as in the tables above, so the leading
    // word "option" is held here too.
    for (const auto& [args, error] :
         std::vector<std::pair<std::vector<std::string_view>, std::string>>{
             {{"--config"}, "option --config needs a value"},
             {{"--config="}, "option --config needs a file name"},
             {{"--windowed=no"}, "option --windowed takes no value"},
         }) {
        const TCommandLine line = ParseCommandLine(args);
        EXPECT_EQ(line.Action, A::Error);
        EXPECT_EQ(line.Error, error);
    }
    const std::string usage = UsageText();
    for (const char* part :
         {"--windowed", "--config FILE", "keypad minus", "keypad plus", "Page Down", "Page Up",
          "south button", "right trigger", "left shoulder"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    // Where this system keeps the files (the system's own tests hold those lines).
    EXPECT_NE(usage.find("Files:\n" + std::string(UserFilesHelp())), std::string::npos);
}

TEST(CommandLine, FillModeAndRenderer)
{
    // Unlike the fit, the renderer has no Given flag: "--renderer auto" and no option at all look
    // the same. There is no Action either, so ErrorPart decides which outcome a row expects.
    struct Row {
        std::vector<std::string_view> Args;
        TFitMode Fit;
        bool FitGiven; // the line's fit wins over the settings file's
        TRendererChoice Renderer;
        std::string ErrorPart; // empty: accepted
    };
    // The empty braces in the refused rows are filler that is not compared. Names must match in
    // case too: "Aspect" is refused although "aspect" is accepted, and the message repeats the
    // value as it was typed.
    const Row rows[] = {
        {{}, TFitMode::Integer, false, TRendererChoice::Auto, ""},
        {{"--fit", "aspect"}, TFitMode::Aspect, true, TRendererChoice::Auto, ""},
        {{"--fit=stretch", "--renderer=gpu"}, TFitMode::Stretch, true, TRendererChoice::Gpu, ""},
        {{"--fit", "integer", "--renderer", "software", "--fullscreen"},
         TFitMode::Integer,
         true,
         TRendererChoice::Software,
         ""},
        {{"--renderer", "auto"}, TFitMode::Integer, false, TRendererChoice::Auto, ""},
        {{"--fit", "Aspect"}, {}, {}, {}, "--fit wants integer, aspect or stretch, not 'Aspect'"},
        {{"--fit"}, {}, {}, {}, "--fit needs a value"},
        {{"--renderer", "opengl"},
         {},
         {},
         {},
         "--renderer wants auto, software or gpu, not 'opengl'"},
        {{"--renderer="}, {}, {}, {}, "not ''"},
    };
    for (const Row& r : rows) {
        const TCommandLine line = ParseCommandLine(r.Args);
        // front() may not be called on an empty list, and the first row has one, so that row gets
        // a label of its own.
        SCOPED_TRACE(r.Args.empty() ? "(none)" : std::string(r.Args.front()));
        // The branch needs this test for emptiness: find gives 0 for an empty piece, so searching
        // for one would pass with any message.
        if (!r.ErrorPart.empty()) {
            EXPECT_EQ(line.Action, A::Error);
            EXPECT_NE(line.Error.find(r.ErrorPart), std::string::npos) << line.Error;
            continue;
        }
        EXPECT_EQ(line.Action, A::Play) << line.Error;
        EXPECT_EQ(line.Fit, r.Fit);
        EXPECT_EQ(line.FitGiven, r.FitGiven);
        EXPECT_EQ(line.Renderer, r.Renderer);
    }
    const std::string usage = UsageText();
    // The values are looked for as well as the options, so the help has to spell out what can
    // follow --fit.
    for (const char* part : {"--fit MODE", "integer", "aspect", "stretch", "--renderer WHO", "gpu"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
}
