// The settings texts: the player's settings file line by line, good and bad, with the exact
// problem each bad line gives; the remembered window; and which source wins at the start.
#include "platform/sdl/SdlKeyMap.h"
#include "run/PlayerSettings.h"
#include "run/RememberedState.h"
#include "run/StartSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// Failures show the problems as text.
void PrintTo(const TSettingsProblem& p, std::ostream* os)
{
    *os << p.Line << ": " << p.Text;
}

namespace {
// Builds the expected keys by the same KeyFromName that is handed to the reader, so a comparison
// tests how a line is split, ordered and bound rather than the key numbers themselves. The one alt
// flag holds for the whole list; a list that mixes keys with and without Alt has to be written out
// as TBoundKey values.
std::vector<TBoundKey> Names(std::initializer_list<const char*> names, bool alt = false)
{
    std::vector<TBoundKey> keys;
    for (const char* n : names)
        keys.push_back({KeyFromName(n), alt});
    return keys;
}

// The result is a reference into s, so s has to outlive its use; the tests keep the settings in a
// named variable for that reason.
const std::vector<TBoundKey>& KeysOf(const TPlayerSettings& s, TKeyAction a)
{
    return s.Keys[ActionIndex(a)].Keys;
}
} // namespace

// With no file read at all, the defaults come from the name lookup alone. The vectors are compared
// element by element, so the order of the keys counts as well as which keys there are.
TEST(PlayerSettings, Defaults)
{
    const TPlayerSettings s = DefaultPlayerSettings(KeyFromName);
    EXPECT_EQ(KeysOf(s, TKeyAction::TurnAnticlockwise), Names({"Left", "H", "Keypad 4"}));
    EXPECT_EQ(KeysOf(s, TKeyAction::TurnClockwise), Names({"Right", "L", "Keypad 6"}));
    EXPECT_EQ(KeysOf(s, TKeyAction::Fire), Names({"Space", "Z"}));
    EXPECT_EQ(KeysOf(s, TKeyAction::SpeedDown), Names({"Keypad -", "PageDown", "-"}));
    EXPECT_EQ(KeysOf(s, TKeyAction::SpeedUp), Names({"Keypad +", "PageUp", "=", "+"}));
    // The only default list that mixes both kinds: F11 works alone, while Return and Keypad Enter
    // need Alt. Names has a single flag for all its keys, so this list is spelled out.
    EXPECT_EQ(KeysOf(s, TKeyAction::ToggleFullscreen),
              (std::vector<TBoundKey>{{KeyFromName("F11"), false},
                                      {KeyFromName("Return"), true},
                                      {KeyFromName("Keypad Enter"), true}}));
    EXPECT_EQ(KeysOf(s, TKeyAction::Quit), Names({"Escape"}));
    // The codes the game reads: the keyboard's assignments for turning and firing, the speed
    // keys of the aircraft and the form's Escape.
    using C = std::vector<std::uint8_t>;
    // Codes is a second list beside Keys. For turning and firing it has one code for each default
    // key in the same order: Left, H and Keypad 4 give 37, 72 and 100.
    EXPECT_EQ(s.Keys[ActionIndex(TKeyAction::TurnAnticlockwise)].Codes, (C{37, 72, 100}));
    EXPECT_EQ(s.Keys[ActionIndex(TKeyAction::TurnClockwise)].Codes, (C{39, 76, 102}));
    EXPECT_EQ(s.Keys[ActionIndex(TKeyAction::Fire)].Codes, (C{32, 90}));
    // Here the two lists differ in length: three keys slow the aircraft down and four speed it up,
    // yet each action has a single code. Code must not pair Keys and Codes by index.
    EXPECT_EQ(s.Keys[ActionIndex(TKeyAction::SpeedDown)].Codes, C{109});
    EXPECT_EQ(s.Keys[ActionIndex(TKeyAction::SpeedUp)].Codes, C{107});
    // The action has three keys but no code, so an empty code list does not mean that an action is
    // unbound.
    EXPECT_EQ(s.Keys[ActionIndex(TKeyAction::ToggleFullscreen)].Codes, C{});
    EXPECT_EQ(s.Keys[ActionIndex(TKeyAction::Quit)].Codes, C{27});
    // These are optionals, and the test is whether they hold a value, not what the value is: a
    // Fullscreen holding false would fail here too. They have to stay empty so that
    // ChooseStartSettings can fall back to the remembered window.
    EXPECT_FALSE(s.Scale || s.Fit || s.Fullscreen);
    EXPECT_EQ(s.ControllerMappings, "");
}

// Each text is read as a whole file, must give no problem at all and must leave the settings its
// predicate asks for. Settings that a text doesn't name keep their defaults, which is how the
// comment and blank line rows can expect Space and Z.
TEST(PlayerSettings, GoodLines)
{
    struct Case {
        std::string Text;
        // A predicate instead of an expected value, since the rows look at different fields of
        // different types.
        std::function<bool(const TPlayerSettings&)> Holds;
    };
    // The inner lambda copies keys, because the parameter is gone by the time the predicate is
    // called from the table.
    const auto fireIs = [](std::vector<TBoundKey> keys) {
        return [keys](const TPlayerSettings& s) { return KeysOf(s, TKeyAction::Fire) == keys; };
    };
    // The fire rows fix the rules for lists: blanks and tabs around names don't matter, the case
    // of a key name doesn't matter, and a later line replaces an earlier one instead of adding to
    // it. An empty value is good and leaves the action without keys. A # starts a comment only at
    // the start of a line, after blanks at most, so "fire = #" binds the # key.
    const Case cases[] = {
        {"fire = F", fireIs(Names({"F"}))},
        {"  fire=f  ", fireIs(Names({"F"}))},
        {"\tfire\t=\tF , Return,Keypad Enter", fireIs(Names({"F", "Return", "Keypad Enter"}))},
        {"fire = F, f", fireIs(Names({"F"}))},
        {"fire = Comma, é", fireIs({{',', false}, {0xE9, false}})},
        {"fire = #", fireIs(Names({"#"}))},
        {"fire =", fireIs({})},
        {"fire = F\r\nfire = G\r\n", fireIs(Names({"G"}))},
        {"# fire = F", fireIs(Names({"Space", "Z"}))},
        {"   # a comment", fireIs(Names({"Space", "Z"}))},
        {"\n\n   \n", fireIs(Names({"Space", "Z"}))},
        {"quit = Alt+F4, alt+q, Escape",
         [](const TPlayerSettings& s) {
             // Alt+ belongs to the one name it stands before and may be written in either case:
             // the first two keys get the flag and Escape, in the same list, does not.
             return KeysOf(s, TKeyAction::Quit) ==
                    std::vector<TBoundKey>{
                        {KeyFromName("F4"), true}, {'q', true}, {KeyFromName("Escape"), false}};
         }},
        {"toggle-fullscreen = F",
         [](const TPlayerSettings& s) {
             // Naming one key drops all three defaults, the Alt ones included.
             return KeysOf(s, TKeyAction::ToggleFullscreen) == Names({"F"});
         }},
        {"speed-up = PageUp\nspeed-down = PageDown\nturn-clockwise = D\nturn-anticlockwise = A",
         [](const TPlayerSettings& s) {
             // Four lines in one text, each changing its own action only; a mix-up between the two
             // turns or the two speeds would show here.
             return KeysOf(s, TKeyAction::SpeedUp) == Names({"PageUp"}) &&
                    KeysOf(s, TKeyAction::SpeedDown) == Names({"PageDown"}) &&
                    KeysOf(s, TKeyAction::TurnClockwise) == Names({"D"}) &&
                    KeysOf(s, TKeyAction::TurnAnticlockwise) == Names({"A"});
         }},
        {"scale = 3", [](const TPlayerSettings& s) { return s.Scale == 3; }},
        {"scale = 8", [](const TPlayerSettings& s) { return s.Scale == 8; }},
        {"fullscreen = yes", [](const TPlayerSettings& s) { return s.Fullscreen == true; }},
        {"fullscreen = on", [](const TPlayerSettings& s) { return s.Fullscreen == true; }},
        {"fullscreen = 1", [](const TPlayerSettings& s) { return s.Fullscreen == true; }},
        {"fullscreen = true", [](const TPlayerSettings& s) { return s.Fullscreen == true; }},
        {"fullscreen = no", [](const TPlayerSettings& s) { return s.Fullscreen == false; }},
        {"fullscreen = off", [](const TPlayerSettings& s) { return s.Fullscreen == false; }},
        {"fullscreen = false\n", [](const TPlayerSettings& s) { return s.Fullscreen == false; }},
        {"fullscreen = 0", [](const TPlayerSettings& s) { return s.Fullscreen == false; }},
        {"fit = aspect", [](const TPlayerSettings& s) { return s.Fit == TFitMode::Aspect; }},
        {"fit = stretch", [](const TPlayerSettings& s) { return s.Fit == TFitMode::Stretch; }},
        {"fit = integer", [](const TPlayerSettings& s) { return s.Fit == TFitMode::Integer; }},
        {"controller-mappings = ~/pads/db.txt",
         [](const TPlayerSettings& s) { return s.ControllerMappings == "~/pads/db.txt"; }},
        {"controller-mappings = a = b.txt",
         [](const TPlayerSettings& s) { return s.ControllerMappings == "a = b.txt"; }},
        {"web-page = https://example.org/volantis/",
         [](const TPlayerSettings& s) { return s.WebPage == "https://example.org/volantis/"; }},
        {"web-page = HTTP://127.0.0.1:8000/index.html?lang=en",
         [](const TPlayerSettings& s) {
             // The scheme is accepted in capitals, and the address is kept as it was written, port
             // and query included.
             return s.WebPage == "HTTP://127.0.0.1:8000/index.html?lang=en";
         }},
        {"web-page = https://me@example.org/vol%C3%A1ntis/?a=b@c",
         [](const TPlayerSettings& s) {
             // A user name before the host, percent escapes and a later @ in the query are all
             // kept unchanged. What the reader insists on is a host after the first @, as the bad
             // lines below show.
             return s.WebPage == "https://me@example.org/vol%C3%A1ntis/?a=b@c";
         }},
        {"web-page = https://example.org/volántis/",
         [](const TPlayerSettings& s) { return s.WebPage == "https://example.org/volántis/"; }},
    };
    for (const Case& c : cases) {
        // A new list for each text, so that a problem is reported against the text that gave it.
        std::vector<TSettingsProblem> problems;
        const TPlayerSettings s = ReadPlayerSettings(c.Text, KeyFromName, problems);
        // The message calls front() on the list, which is allowed only because GoogleTest
        // evaluates the streamed part after the check has failed, when the list is known not to be
        // empty.
        EXPECT_TRUE(problems.empty()) << c.Text << ": " << problems.front().Text;
        EXPECT_TRUE(c.Holds(s)) << c.Text;
    }
}

// Every bad line must cost exactly one problem and nothing else: the setting it names keeps its
// earlier value and reading goes on with the next line.
TEST(PlayerSettings, BadLinesAreToldAndIgnored)
{
    struct Case {
        std::string Line, Problem;
    };
    // Longer than the 40 characters of a name that a problem quotes; the expected text is 40 of
    // the 50 letters followed by three dots.
    const std::string longName(50, 'x');
    // Setting names and yes/no words are matched by case, unlike key names: 'Fire' and 'YES' are
    // refused. An empty key list is good, but an empty place between or after commas is not.
    // Characters that don't show are quoted as <U+200B> and the like, while a visible one such as
    // the emoji is quoted as it is. Two literals need their odd form: "\x01" is split from "ace"
    // because a, c and e would be read as more hex digits, and the text with a NUL is given its
    // length of 8, or it would end before the NUL.
    const Case cases[] = {
        {"fire Space", "cannot read 'fire Space': it is not name = value"},
        {"= Space", "cannot read '= Space': it is not name = value"},
        {"  =", "cannot read '=': it is not name = value"},
        {"fire = Spce", "unknown key name 'Spce' for fire"},
        {"speed-up = Keypad +, Page Up", "unknown key name 'Page Up' for speed-up"},
        {"quit = Alt+", "unknown key name 'Alt+' for quit"},
        {"quit = Alt+Nothing", "unknown key name 'Nothing' for quit"},
        {"fire = Alt+Z", "'Alt+Z' for fire: only toggle-fullscreen and quit take Alt+"},
        {"fire = Space,,Z", "a key name is missing in the keys for fire"},
        {"fire = Space,", "a key name is missing in the keys for fire"},
        {"firee = Space", "unknown setting 'firee'"},
        {"Fire = Space", "unknown setting 'Fire'"},
        {longName + " = 1", "unknown setting '" + std::string(40, 'x') + "...'"},
        {"scale = 9", "scale must be a whole number from 1 to 8, not '9'"},
        {"scale = 0", "scale must be a whole number from 1 to 8, not '0'"},
        {"scale = -2", "scale must be a whole number from 1 to 8, not '-2'"},
        {"scale = 2.5", "scale must be a whole number from 1 to 8, not '2.5'"},
        {"scale = two", "scale must be a whole number from 1 to 8, not 'two'"},
        {"scale = 99999999999999999999", "scale must be a whole number from 1 to 8, not "
                                         "'99999999999999999999'"},
        {"scale =", "scale must be a whole number from 1 to 8, not ''"},
        {"fullscreen = maybe", "fullscreen must be yes or no, not 'maybe'"},
        {"fullscreen = YES", "fullscreen must be yes or no, not 'YES'"},
        {"fit = zoom", "fit must be integer, aspect or stretch, not 'zoom'"},
        {"web-page = https://example.org/#flight=", "web-page must be an http:// or https:// "
                                                    "address without a #fragment, not "
                                                    "'https://example.org/#flight='"},
        {"web-page = ftp://example.org/", "web-page must be an http:// or https:// address "
                                          "without a #fragment, not 'ftp://example.org/'"},
        {"web-page = example.org/volantis", "web-page must be an http:// or https:// address "
                                            "without a #fragment, not 'example.org/volantis'"},
        {"web-page = https:///volantis", "web-page must be an http:// or https:// address "
                                         "without a #fragment, not 'https:///volantis'"},
        {"web-page = https://", "web-page must be an http:// or https:// address without a "
                                "#fragment, not 'https://'"},
        {"web-page = https://exa mple.org/", "web-page must be an http:// or https:// address "
                                             "without a #fragment, not 'https://exa mple.org/'"},
        {"web-page = javascript://x%0aalert(1)", "web-page must be an http:// or https:// "
                                                 "address without a #fragment, not "
                                                 "'javascript://x%0aalert(1)'"},
        // Spaces that do not show, and addresses without a host.
        {"web-page = https://exa\xC2\xA0mple.org/", "web-page must be an http:// or https:// "
                                                    "address without a #fragment, not "
                                                    "'https://exa<U+00A0>mple.org/'"},
        {"web-page = https://example.org/\xE2\x80\x8Bvolantis/",
         "web-page must be an http:// or https:// address without a #fragment, not "
         "'https://example.org/<U+200B>volantis/'"},
        {"web-page = https://example.org\xE3\x80\x80/", "web-page must be an http:// or https:// "
                                                        "address without a #fragment, not "
                                                        "'https://example.org<U+3000>/'"},
        {"web-page = https://exa\tmple.org/", "web-page must be an http:// or https:// address "
                                              "without a #fragment, not 'https://exa\tmple.org/'"},
        {"web-page = https://@", "web-page must be an http:// or https:// address without a "
                                 "#fragment, not 'https://@'"},
        {"web-page = https://user@/volantis/", "web-page must be an http:// or https:// address "
                                               "without a #fragment, not "
                                               "'https://user@/volantis/'"},
        {"web-page = https://@:8000/", "web-page must be an http:// or https:// address without "
                                       "a #fragment, not 'https://@:8000/'"},
        {"web-page = https://?page=1", "web-page must be an http:// or https:// address without "
                                       "a #fragment, not 'https://?page=1'"},
        {"fire = Space\xff", "cannot read the line: it is not UTF-8 text"},
        {"\xc3", "cannot read the line: it is not UTF-8 text"},
        {"fire = Sp\x01"
         "ace",
         "cannot read the line: it holds control characters"},
        {std::string("fire = \0", 8), "cannot read the line: it holds control characters"},
        {"fire = \x7f", "cannot read the line: it holds control characters"},
        {"fire = \xF0\x9F\x98\x80", "unknown key name '\xF0\x9F\x98\x80' for fire"},
        {"fire = \xE2\x80\x8B", "unknown key name '<U+200B>' for fire"},
        {"fire = Space, \xC2\xA0", "unknown key name '<U+00A0>' for fire"},
        {"fi\xE2\x80\x8Cre = Space", "unknown setting 'fi<U+200C>re'"},
    };
    for (const Case& c : cases) {
        // The bad line between two good ones, which both apply.
        const std::string text = "fire = F\n" + c.Line + "\nscale = 2\n";
        // A new list for each line, since the count below has to be that of this line alone.
        std::vector<TSettingsProblem> problems;
        const TPlayerSettings s = ReadPlayerSettings(text, KeyFromName, problems);
        // An assertion that stops the test, because the next check reads problems[0].
        ASSERT_EQ(problems.size(), 1u) << c.Line;
        EXPECT_EQ(problems[0], (TSettingsProblem{2, c.Problem})) << c.Line;
        // F, not the default Space and Z: a bad fire line neither resets the action nor applies in
        // part. "fire = Space,,Z" therefore leaves F and takes neither of its two good names.
        EXPECT_EQ(KeysOf(s, TKeyAction::Fire), Names({"F"})) << c.Line;
        // Shows that the line after the bad one is still read, also when the bad line was itself
        // about scale.
        EXPECT_EQ(s.Scale, 2) << c.Line;
    }
    // A file of nothing but damage: every line told, the defaults stand.
    std::vector<TSettingsProblem> problems;
    // The length is given because the data holds NUL bytes, at which a plain literal would end.
    // Split at the line feeds it makes three lines: one that is not UTF-8 and two with control
    // characters. The lone carriage return before IHDR does not end a line, otherwise there would
    // be four.
    const TPlayerSettings s = ReadPlayerSettings(
        std::string_view("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), KeyFromName, problems);
    EXPECT_EQ(problems.size(), 3u);
    EXPECT_EQ(KeysOf(s, TKeyAction::Fire), Names({"Space", "Z"}));
}

// Notepad's byte-order mark, names that look like keys and are none, problems in line order.
TEST(PlayerSettings, FilesFromOtherEditors)
{
    // The first three bytes are the byte-order mark. Taken as text they would become part of the
    // first name, and scale would be an unknown setting. Every line ends in CR LF, so a carriage
    // return left in place would show up in the quoted values.
    const std::string text = "\xEF\xBB\xBFscale = 2\r\n"
                             "toggle-fullscreen = \xF0\x9F\x98\x80\r\n"
                             "fire = \xE2\x80\x8B\r\n"
                             "\xFF\r\n"
                             "fit = zoom\r\n"
                             "quit = Alt+\xE2\x81\xA0\r\n";
    std::vector<TSettingsProblem> problems;
    const TPlayerSettings s = ReadPlayerSettings(text, KeyFromName, problems);
    EXPECT_EQ(problems, (std::vector<TSettingsProblem>{
                            {2, "unknown key name '\xF0\x9F\x98\x80' for toggle-fullscreen"},
                            {3, "unknown key name '<U+200B>' for fire"},
                            {4, "cannot read the line: it is not UTF-8 text"},
                            {5, "fit must be integer, aspect or stretch, not 'zoom'"},
                            {6, "unknown key name '<U+2060>' for quit"},
                        }));
    EXPECT_EQ(s.Scale, 2);
    const TPlayerSettings usual = DefaultPlayerSettings(KeyFromName);
    // One bad key name spoils its line, and with no earlier line for the action the default keys
    // remain.
    for (const TKeyAction a : {TKeyAction::ToggleFullscreen, TKeyAction::Fire, TKeyAction::Quit})
        EXPECT_EQ(KeysOf(s, a), KeysOf(usual, a)) << ActionSettingName(a);

    // The list still holds the five problems from above, which would make the check at the end
    // fail. The remembered window's reader has to skip the byte-order mark too.
    problems.clear();
    EXPECT_EQ(ReadRememberedState("\xEF\xBB\xBFscale = 3\nfullscreen = yes\n", problems),
              (TRememberedState{3, true}));
    EXPECT_TRUE(problems.empty());
}

// Every key once, in the order first named, however many: a megabyte of a file holds over a
// hundred thousand names.
TEST(PlayerSettings, KeysNamedTwiceCountOnce)
{
    std::string fire = "fire = ", quit = "quit = ";
    std::vector<TBoundKey> firstOfEach, withAlt;
    // The second round names every key again. For fire these are repeats that must vanish: 41,792
    // names leave 20,896 keys. For quit the second round carries Alt+, which makes each one a new
    // key, so all 41,792 stay.
    for (const int round : {0, 1})
        for (char32_t c = 0x4E00; c < 0x9FA0; ++c) { // CJK ideographs: 20,896 keys
            // Encodes c as three bytes of UTF-8, enough for this range: U+4E00 gives E4 B8 80. The
            // comma is the fourth byte and there is no terminating NUL, so the appends below have
            // to pass the length 4.
            const char name[] = {static_cast<char>(0xE0 | (c >> 12)),
                                 static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                                 static_cast<char>(0x80 | (c & 0x3F)), ','};
            fire.append(name, 4);
            quit.append(round ? "Alt+" : "").append(name, 4);
            // Only the first round adds to the expected fire keys, in the order of naming; a later
            // repeat must not move a key either.
            if (round == 0)
                firstOfEach.push_back({static_cast<std::int32_t>(c), false});
            withAlt.push_back({static_cast<std::int32_t>(c), round == 1});
        }
    // The loop leaves a comma at the end of both lists, so another name has to follow: an empty
    // last place would be a problem of its own.
    fire += "Z, \xE4\xB8\x80"; // Z, and U+4E00 once more
    quit += "Escape";
    // The key for Z is the small letter's code, whichever case the file uses.
    firstOfEach.push_back({'z', false});
    withAlt.push_back({KeyFromName("Escape"), false});
    std::vector<TSettingsProblem> problems;
    const TPlayerSettings s = ReadPlayerSettings(fire + "\n" + quit + "\n", KeyFromName, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(KeysOf(s, TKeyAction::Fire), firstOfEach);
    EXPECT_EQ(KeysOf(s, TKeyAction::Quit), withAlt); // with Alt and without: two keys
}

// The writer and the reader have to agree for every mix of known and unknown values. A value that
// was not known must come back empty and not as a default, or it would count as remembered at the
// next start.
TEST(RememberedState, ReadsWhatItWrites)
{
    // Nothing known, both known, and each of the two known alone, with the lowest and highest
    // scale, 1 and 8, among them.
    for (const TRememberedState state :
         {TRememberedState{}, TRememberedState{3, true}, TRememberedState{1, false},
          TRememberedState{std::nullopt, true}, TRememberedState{8, std::nullopt}}) {
        std::vector<TSettingsProblem> problems;
        EXPECT_EQ(ReadRememberedState(RememberedStateText(state), problems), state);
        EXPECT_TRUE(problems.empty());
    }
    EXPECT_EQ(RememberedStateText({2, false}),
              "# How the volantis window was left; the game rewrites this file.\n"
              "scale = 2\nfullscreen = no\n");
}

// A file that was cut off in the middle of writing, or that holds bad values, gives up only the
// damaged setting; the other one is still used.
TEST(RememberedState, CutShortOrDamaged)
{
    struct Case {
        std::string Text;
        TRememberedState State;
        std::vector<TSettingsProblem> Problems;
    };
    const std::string whole = RememberedStateText({4, true});
    // The cuts count from the start of a name. Five characters leave "scale", eight leave "scale =
    // " with an empty value, and fourteen from "fullscreen" leave "fullscreen = y", where the
    // scale of 4 on the line before survives.
    const Case cases[] = {
        {whole.substr(0, whole.find("scale") + 5),
         {},
         {{2, "cannot read 'scale': it is not name = value"}}},
        {whole.substr(0, whole.find("scale") + 8),
         {},
         {{2, "scale must be a whole number from 1 to 8, not ''"}}},
        {whole.substr(0, whole.find("fullscreen") + 14),
         {4, std::nullopt},
         {{3, "fullscreen must be yes or no, not 'y'"}}},
        {"", {}, {}},
        {"scale = 12\nfullscreen = yes\nzoom = 2\n",
         {std::nullopt, true},
         {{1, "scale must be a whole number from 1 to 8, not '12'"},
          {3, "unknown setting 'zoom'"}}},
    };
    for (const Case& c : cases) {
        std::vector<TSettingsProblem> problems;
        EXPECT_EQ(ReadRememberedState(c.Text, problems), c.State) << c.Text;
        EXPECT_EQ(problems, c.Problems) << c.Text;
    }
}

// Scale and fullscreen are chosen separately, so one start can take its scale from one source and
// its fullscreen from another.
TEST(StartSettings, CommandLineThenSettingsThenRememberedThenDefaults)
{
    TCommandLine none;
    TCommandLine scale3;
    scale3.Scale = 3;
    // The flag, not the value, says that the command line has a scale; without it the 3 would not
    // count.
    scale3.ScaleGiven = true;
    // Fullscreen is given but left at false: the command line can ask for a window against
    // settings and a remembered state that both say full screen.
    TCommandLine windowed;
    windowed.FullscreenGiven = true;
    TPlayerSettings settings;
    TPlayerSettings settingsSay;
    settingsSay.Scale = 2;
    settingsSay.Fullscreen = true;
    settingsSay.Fit = TFitMode::Stretch;
    const TRememberedState nothing;
    const TRememberedState remembered{5, true};
    struct Case {
        // The rows refer to the objects above instead of copying them, so those have to be named
        // variables that live as long as the table.
        const TCommandLine& Line;
        const TPlayerSettings& Settings;
        const TRememberedState& Remembered;
        TStartSettings Start;
    };
    // In the fourth row the command line's scale 3 beats 2 and 5, while fullscreen and fit still
    // come from the settings. The fit has no remembered value, so without a setting it stays empty
    // even where a window is remembered. With no source at all the start is scale 1 in a window.
    const Case cases[] = {
        {none, settings, nothing, {1, false, std::nullopt}},
        {none, settings, remembered, {5, true, std::nullopt}},
        {none, settingsSay, remembered, {2, true, TFitMode::Stretch}},
        {scale3, settingsSay, remembered, {3, true, TFitMode::Stretch}},
        {windowed, settingsSay, remembered, {2, false, TFitMode::Stretch}},
        {windowed, settings, remembered, {5, false, std::nullopt}},
        {scale3, settings, nothing, {3, false, std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseStartSettings(c.Line, c.Settings, c.Remembered), c.Start)
            << c.Start.Scale << c.Start.Fullscreen;
}
