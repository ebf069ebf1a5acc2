// The player's files on disk: where they are, reading them whole whatever sits in their place,
// the state file's atomic replacement (a crash or a full disk between writing and renaming
// leaves the old file), and the messages the program gives for each problem.
#include "FilesTest.h"
#include "files/FileAccess.h"
#include "files/PlayerFiles.h"
#include "platform/sdl/SdlKeyMap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The limit handed in is 100 bytes and counts as allowed: "limit" with 100 comes back whole, "big"
// with 101 fails and hands out no bytes, not the first 100.
TEST_F(PlayerFiles, ReadWholeFileWhateverSitsThere)
{
    Put("good", "fire = F\n");
    Put("empty", "");
    Put("big", std::string(101, 'x'));
    Put("limit", std::string(100, 'x'));
    fs::create_directory(Path("folder"));
    // Missing and Failed are kept apart because loading is silent about a default file that does
    // not exist but tells of one it cannot read. "good/below" goes through a regular file, so it
    // is Failed, not Missing.
    struct Case {
        std::string Name;
        TFileRead::TResult Result;
        std::string Bytes, Error;
    };
    using R = TFileRead::TResult;
    for (const Case& c : {
             Case{"good", R::Ok, "fire = F\n", ""},
             Case{"empty", R::Ok, "", ""},
             Case{"limit", R::Ok, std::string(100, 'x'), ""},
             Case{"big", R::Failed, "", "it is larger than 100 bytes"},
             Case{"missing", R::Missing, "", "No such file or directory"},
             Case{"folder", R::Failed, "", "it is a directory"},
             Case{"good/below", R::Failed, "", "Not a directory"},
         }) {
        const TFileRead read = ReadWholeFile(Path(c.Name), 100);
        EXPECT_EQ(read.Result, c.Result) << c.Name;
        EXPECT_EQ(read.Bytes, c.Bytes) << c.Name;
        EXPECT_EQ(read.Error, c.Error) << c.Name;
    }
}

// The first write finds neither a nor b and has to make both; the second finds the file there and
// has to replace it. The folder is looked through after successes and failures alike, so that no
// half-made neighbour of the target stays behind.
TEST_F(PlayerFiles, AtomicWriteMakesFoldersAndReplaces)
{
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(Path("a/b/state"), "one\n", error)) << error;
    EXPECT_EQ(Get("a/b/state"), "one\n");
    ASSERT_TRUE(WriteFileAtomically(Path("a/b/state"), "two\n", error)) << error;
    EXPECT_EQ(Get("a/b/state"), "two\n");
    EXPECT_TRUE(Others("a/b", "state").empty());

    // A folder in the file's place, and a file in a folder's place: told, nothing changed.
    fs::create_directories(Path("c/state"));
    EXPECT_FALSE(WriteFileAtomically(Path("c/state"), "x", error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_TRUE(fs::is_directory(Path("c/state")));
    EXPECT_TRUE(Others("c", "state").empty());
    Put("d", "keep");
    // Here the obstacle is the parent, not the target, so the error names the parent's path; in
    // the case above it is the bare system reason.
    EXPECT_FALSE(WriteFileAtomically(Path("d/state"), "x", error));
    EXPECT_EQ(error, Path("d") + " is not a folder");
    EXPECT_EQ(Get("d"), "keep");
}

TEST_F(PlayerFiles, TheNewFileIsOnTheDiskBeforeItTakesTheOldOnesPlace)
{
    Put("s/state", "old\n");
    // The watched steps are a copy of the system's with some replaced, each passing its work on to
    // the real one, so files do change on the disk. The lambdas hold real, calls, written and
    // synced by reference and need them to outlive the writing.
    const TFileSteps real = TFileSteps::System();
    std::vector<std::string> calls;
    std::string written, synced;
    TFileSteps watched = real;
    watched.Write = [&](TFileHandle file, const void* bytes, std::size_t size) {
        calls.push_back("write");
        const std::ptrdiff_t n = real.Write(file, bytes, size);
        // A failed write returns -1, which as a size would be enormous; a short write adds just
        // the part that was taken.
        if (n > 0)
            written.append(static_cast<const char*>(bytes), static_cast<std::size_t>(n));
        return n;
    };
    watched.Sync = [&](TFileHandle file) {
        calls.push_back("sync");
        // A snapshot of what was written when the sync came. Had the sync run before the last byte
        // was written, this would be shorter than "new\n" and the check below would fail.
        synced = written;
        return real.Sync(file);
    };
    watched.Close = [&](TFileHandle fd) {
        calls.push_back("close");
        return real.Close(fd);
    };
    watched.Rename = [&](const char* from, const char* to) {
        calls.push_back("rename");
        // Looked at inside the step itself, the last moment at which a reader must still find the
        // old text.
        EXPECT_EQ(Get("s/state"), "old\n") << "replaced before the rename";
        return real.Rename(from, to);
    };
    {
        TAtomicFile file(Path("s/state"), watched);
        ASSERT_TRUE(file.Write("new\n") && file.Commit()) << file.Error();
    }
    // The whole order is compared, so an extra step fails as well as a swapped one. Renaming
    // before the sync could leave the name pointing at an empty or cut file after a power loss.
    EXPECT_EQ(calls, (std::vector<std::string>{"write", "sync", "close", "rename"}));
    EXPECT_EQ(synced, "new\n") << "synced before all of it was written";
    EXPECT_EQ(Get("s/state"), "new\n");

    // A sync the disk refuses: no rename, the old file stays, the reason is told.
    calls.clear();
    // Answers as fsync does on a failure: -1 with the reason in errno, from which the error text
    // is made.
    watched.Sync = [&](TFileHandle) {
        calls.push_back("sync");
        errno = EIO;
        return -1;
    };
    {
        TAtomicFile file(Path("s/state"), watched);
        // The bytes were taken, yet Write already fails: the sync belongs to Write, not to Commit.
        // Commit must then refuse without trying again, which the single "sync" in calls shows,
        // and the first reason stays in Error.
        EXPECT_FALSE(file.Write("newer\n"));
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.Error(), std::strerror(EIO));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"write", "sync"}));
    EXPECT_EQ(Get("s/state"), "new\n");
    EXPECT_TRUE(Others("s", "state").empty());
}

TEST_F(PlayerFiles, LoadingTellsEachProblemAndGoesOn)
{
    const TEnvironment env = HomeEnv();
    const std::string conf = Path(GameFolder("config") + "/volantis.conf");
    const std::string state = Path(GameFolder("state") + "/state");
    struct Case {
        std::string What;
        // Run inside the loop after the folders are cleared, not when the table is built, so one
        // case's files do not meet another's.
        std::function<void()> Make;
        std::string Config; // --config
        std::string Messages;
        // Empty means that no scale was read, which differs from any number. The two files carry
        // different scales, 2 and 3, so that a mix-up between settings and remembered state shows.
        std::optional<int> SettingsScale, RememberedScale;
    };
    const Case cases[] = {
        {"no files", [] {}, "", "", {}, {}},
        {"both files",
         [&] {
             Put(GameFolder("config") + "/volantis.conf", "scale = 2\n");
             Put(GameFolder("state") + "/state", "scale = 3\n");
         },
         "", "", 2, 3},
        {"bad lines",
         [&] {
             Put(GameFolder("config") + "/volantis.conf", "scale = 2\nfire = Nope\nzoom = 1\n");
             Put(GameFolder("state") + "/state", "scale = 3\nfullscr");
         },
         "",
         "volantis: " + conf +
             ":2: unknown key name 'Nope' for fire\n"
             "volantis: " +
             conf +
             ":3: unknown setting 'zoom'\n"
             "volantis: " +
             state + ":2: cannot read 'fullscr': it is not name = value\n",
         2, 3},
        {"another settings file",
         [&] {
             // Both files set a scale; the result 4 shows that the one named on the command line
             // wins.
             Put(GameFolder("config") + "/volantis.conf", "scale = 2\n");
             Put("mine.conf", "scale = 4\n");
         },
         Path("mine.conf"),
         "",
         4,
         {}},
        {"a missing settings file named on the command line",
         [] {},
         Path("gone.conf"),
         "volantis: " + Path("gone.conf") +
             ": cannot read it: No such file or directory; the default settings apply\n",
         {},
         {}},
        {"folders in the files' places",
         [&] {
             fs::create_directories(conf);
             fs::create_directories(state);
         },
         "",
         "volantis: " + conf +
             ": cannot read it: it is a directory; the default settings apply\n"
             "volantis: " +
             state + ": cannot read it: it is a directory; the window starts as by default\n",
         {},
         {}},
    };
    for (const Case& c : cases) {
        // Without this the state file of "bad lines" would still give a scale of 3 in the next
        // case, which expects none.
        fs::remove_all(Path("config"));
        fs::remove_all(Path("state"));
        c.Make();
        std::ostringstream messages;
        const TPlayerFiles files = LoadPlayerFiles(c.Config, env, KeyFromName, messages);
        EXPECT_EQ(messages.str(), c.Messages) << c.What;
        EXPECT_EQ(files.Settings.Scale, c.SettingsScale) << c.What;
        EXPECT_EQ(files.Remembered.Scale, c.RememberedScale) << c.What;
        // The path is reported even when nothing could be read there, as with the missing file and
        // the folder.
        EXPECT_EQ(files.SettingsPath, c.Config.empty() ? conf : c.Config) << c.What;
        EXPECT_EQ(files.StatePath, state) << c.What;
    }
}

// Half a million bad lines fill no terminal: the first few are told, the rest counted.
TEST_F(PlayerFiles, ManyProblemsAreCounted)
{
    const TEnvironment env = HomeEnv();
    const std::string conf = Path(GameFolder("config") + "/volantis.conf");
    // Writes the given number of bad lines, then a good one, and returns the messages split into
    // lines. The scale at the end must be read each time: problems no longer told must not stop
    // the parsing.
    const auto told = [&](std::size_t bad) {
        std::string text;
        for (std::size_t i = 0; i < bad; ++i)
            text += "x\n";
        Put(GameFolder("config") + "/volantis.conf", text + "scale = 2\n");
        std::ostringstream messages;
        EXPECT_EQ(LoadPlayerFiles("", env, KeyFromName, messages).Settings.Scale, 2) << bad;
        std::vector<std::string> lines;
        std::istringstream in(messages.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };
    const std::string first = "volantis: " + conf + ":1: cannot read 'x': it is not name = value";
    // Exactly at the limit there is no counting line. The ":10:" below ties this test to a limit
    // of ten, so changing MaxToldProblems means changing the texts here too.
    std::vector<std::string> lines = told(MaxToldProblems);
    ASSERT_EQ(lines.size(), MaxToldProblems);
    EXPECT_EQ(lines.front(), first);
    EXPECT_EQ(lines.back(), "volantis: " + conf + ":10: cannot read 'x': it is not name = value");
    // One beyond the limit: ten are told and the eleventh is counted, in the singular.
    lines = told(MaxToldProblems + 1);
    ASSERT_EQ(lines.size(), MaxToldProblems + 1);
    EXPECT_EQ(lines.back(), "volantis: " + conf + ": 1 more problem not told");
    lines = told(500000);
    ASSERT_EQ(lines.size(), MaxToldProblems + 1);
    EXPECT_EQ(lines.front(), first);
    // 500000 bad lines less the 10 told leave 499990.
    EXPECT_EQ(lines.back(), "volantis: " + conf + ": 499990 more problems not told");
}

TEST_F(PlayerFiles, TheWindowIsRememberedAndTheSettingsFileNeverWritten)
{
    const TEnvironment env = HomeEnv();
    // The bad line matters twice: a file written anew from the parsed settings would lose it, and
    // its message must come first in the stream that loading and the window memory share.
    const std::string settingsText = "fire = F\nscale = 2\nbad line\n";
    Put(GameFolder("config") + "/volantis.conf", settingsText);
    // The time is kept as well as the text, since writing the same text back would otherwise go
    // unnoticed.
    const auto settingsTime = fs::last_write_time(Path(GameFolder("config") + "/volantis.conf"));
    std::ostringstream messages;
    const TPlayerFiles files = LoadPlayerFiles("", env, KeyFromName, messages);

    TWindowMemory memory(files.StatePath, files.Remembered, messages);
    memory.Remember({2, false});
    EXPECT_EQ(Get(GameFolder("state") + "/state"), RememberedStateText({2, false}));
    memory.Remember({2, true});
    EXPECT_EQ(Get(GameFolder("state") + "/state"), RememberedStateText({2, true}));
    // Unchanged: not written again.
    fs::remove(Path(GameFolder("state") + "/state"));
    // The file was just removed, so a needless write would bring it back.
    memory.Remember({2, true});
    EXPECT_FALSE(fs::exists(Path(GameFolder("state") + "/state")));

    EXPECT_EQ(Get(GameFolder("config") + "/volantis.conf"), settingsText);
    EXPECT_EQ(fs::last_write_time(Path(GameFolder("config") + "/volantis.conf")), settingsTime);
    EXPECT_TRUE(Others(GameFolder("config"), "volantis.conf").empty());

    // The state cannot be kept: told once per change, the game goes on.
    fs::create_directories(Path(GameFolder("state") + "/state"));
    // The value differs from the last one, so a write is tried and fails on the folder in its
    // place. The same value again is silent: a refused value counts as seen, or each call would
    // repeat the message.
    memory.Remember({3, true});
    memory.Remember({3, true});
    EXPECT_EQ(messages.str(), "volantis: " + Path(GameFolder("config") + "/volantis.conf") +
                                  ":3: cannot read 'bad line': it is not name = value\n"
                                  "volantis: " +
                                  Path(GameFolder("state") + "/state") +
                                  ": cannot write it: Is a directory; the window is not "
                                  "remembered\n");
}

// A plain name is looked up beside the settings file, "~/" in the home folder, and a full path is
// taken as it is. The two files hold different texts, which shows where the read went.
TEST_F(PlayerFiles, ControllerMappingsBesideTheSettingsOrInTheHome)
{
    const TEnvironment env = HomeEnv();
    Put(GameFolder("config") + "/pads.txt", "beside\n");
    Put("home/pads.txt", "home\n");
    struct Case {
        std::string Setting;
        // Empty both when no mappings are set and when their file cannot be read; the message
        // alone tells the two apart.
        std::optional<std::string> Text;
        std::string Messages;
    };
    for (const Case& c : {
             Case{"", std::nullopt, ""},
             Case{"pads.txt", "beside\n", ""},
             Case{"~/pads.txt", "home\n", ""},
             Case{Path("home/pads.txt"), "home\n", ""},
             Case{"none.txt", std::nullopt,
                  "volantis: " + Path(GameFolder("config") + "/none.txt") +
                      ": cannot read it: No such file or directory; no controller mappings "
                      "added\n"},
         }) {
        TPlayerFiles files;
        // No settings file is written here: the path just gives the folder against which plain
        // names are resolved.
        files.SettingsPath = Path(GameFolder("config") + "/volantis.conf");
        files.Settings.ControllerMappings = c.Setting;
        std::ostringstream messages;
        EXPECT_EQ(ReadControllerMappings(files, env, messages), c.Text) << c.Setting;
        EXPECT_EQ(messages.str(), c.Messages) << c.Setting;
    }
}
