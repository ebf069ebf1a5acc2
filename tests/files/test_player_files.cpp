// The player's files on disk: where they are, reading them whole whatever sits in their place,
// the state file's atomic replacement (a crash or a full disk between writing and renaming
// leaves the old file), and the messages the program gives for each problem.
#include "FifoWatch.h"
#include "files/FileAccess.h"
#include "files/PlayerFiles.h"
#include "platform/sdl/SdlKeyMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// A fresh folder of its own for each test, removed afterwards.
class PlayerFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "volantis-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Put(const std::string& name, const std::string& text) const
    {
        fs::create_directories(fs::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Get(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Files in a folder besides the named one: left-over temporary files.
    std::vector<std::string> Others(const std::string& folder, const std::string& name) const
    {
        std::vector<std::string> others;
        for (const auto& entry : fs::directory_iterator(Path(folder)))
            if (entry.path().filename() != name)
                others.push_back(entry.path().filename().string());
        return others;
    }
    TEnvironment Env(std::map<std::string, std::string> vars) const
    {
        auto shared = std::make_shared<std::map<std::string, std::string>>(std::move(vars));
        return [shared](const char* name) -> const char* {
            const auto it = shared->find(name);
            return it == shared->end() ? nullptr : it->second.c_str();
        };
    }
    TEnvironment HomeEnv() const
    {
        return Env({{"HOME", Path("home")},
                    {"XDG_CONFIG_HOME", Path("config")},
                    {"XDG_STATE_HOME", Path("state")}});
    }

    fs::path dir;
};

// Runs f in a child process and returns its exit code (f's result).
int InChild(const std::function<int()>& f)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(f());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}
} // namespace

TEST_F(PlayerFiles, WhereTheFilesAre)
{
    EXPECT_EQ(SettingsFilePath(Env({{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}})),
              "/c/volantis/volantis.conf");
    EXPECT_EQ(SettingsFilePath(Env({{"HOME", "/h"}})), "/h/.config/volantis/volantis.conf");
    EXPECT_EQ(SettingsFilePath(Env({{"XDG_CONFIG_HOME", "rel"}, {"HOME", "/h"}})),
              "/h/.config/volantis/volantis.conf");
    EXPECT_EQ(SettingsFilePath(Env({{"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}})),
              "/h/.config/volantis/volantis.conf");
    EXPECT_EQ(StateFilePath(Env({{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}})), "/s/volantis/state");
    EXPECT_EQ(StateFilePath(Env({{"HOME", "/h"}})), "/h/.local/state/volantis/state");
    EXPECT_EQ(SettingsFilePath(Env({})), "");
    EXPECT_EQ(StateFilePath(Env({{"HOME", ""}})), "");
}

TEST_F(PlayerFiles, ReadWholeFileWhateverSitsThere)
{
    Put("good", "fire = F\n");
    Put("empty", "");
    Put("big", std::string(101, 'x'));
    Put("limit", std::string(100, 'x'));
    fs::create_directory(Path("folder"));
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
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
             Case{"pipe", R::Failed, "", "it is not a regular file"}, // and nothing blocks
             Case{"good/below", R::Failed, "", "Not a directory"},
         }) {
        TFifoWatch watch(Path("pipe"));
        const TFileRead read = ReadWholeFile(Path(c.Name), 100);
        EXPECT_FALSE(watch.Waited()) << c.Name << ": the read waited for a writer";
        EXPECT_EQ(read.Result, c.Result) << c.Name;
        EXPECT_EQ(read.Bytes, c.Bytes) << c.Name;
        EXPECT_EQ(read.Error, c.Error) << c.Name;
    }
}

TEST_F(PlayerFiles, AnUnreadableFile)
{
    Put("secret", "fire = F\n");
    ASSERT_EQ(chmod(Path("secret").c_str(), 0), 0);
    // As root every file is readable: the check runs as nobody.
    EXPECT_EQ(InChild([&] {
                  if (geteuid() == 0 && setuid(65534) != 0)
                      return 2;
                  const TFileRead read = ReadWholeFile(Path("secret"), 100);
                  return read.Result == TFileRead::TResult::Failed &&
                                 read.Error == "Permission denied" && read.Bytes.empty()
                             ? 0
                             : 1;
              }),
              0);
}

TEST_F(PlayerFiles, AtomicWriteMakesFoldersAndReplaces)
{
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(Path("a/b/state"), "one\n", error)) << error;
    EXPECT_EQ(Get("a/b/state"), "one\n");
    EXPECT_EQ(fs::status(Path("a/b")).permissions() & fs::perms::all, fs::perms::owner_all);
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
    EXPECT_FALSE(WriteFileAtomically(Path("d/state"), "x", error));
    EXPECT_EQ(error, Path("d") + " is not a folder");
    EXPECT_EQ(Get("d"), "keep");
}

TEST_F(PlayerFiles, ACrashBetweenWriteAndRenameLeavesTheOldFile)
{
    Put("s/state", "old\n");
    // The process dies after writing the new file, before renaming it.
    EXPECT_EQ(InChild([&] {
                  TAtomicFile file(Path("s/state"));
                  if (!file.Write("new, complete\n"))
                      return 1;
                  _exit(0);
              }),
              0);
    EXPECT_EQ(Get("s/state"), "old\n");
    // The dead process's temporary file is all that is left of it; the next write goes on.
    EXPECT_EQ(Others("s", "state").size(), 1u);
    std::string error;
    EXPECT_TRUE(WriteFileAtomically(Path("s/state"), "newer\n", error)) << error;
    EXPECT_EQ(Get("s/state"), "newer\n");
}

TEST_F(PlayerFiles, WhatKilledWritersLeftIsRemovedAndNothingElse)
{
    Put("s/state", "old\n");
    // Two writers killed before their rename: one (made old below) long ago, one just now.
    for (int killed = 0; killed < 2; ++killed)
        EXPECT_EQ(InChild([&] {
                      TAtomicFile file(Path("s/state"));
                      if (!file.Write("lost\n"))
                          return 1;
                      _exit(0);
                  }),
                  0);
    ASSERT_EQ(Others("s", "state").size(), 2u);
    const std::string dead = Path("s/" + Others("s", "state")[0]);
    const std::string recent = Path("s/" + Others("s", "state")[1]);
    // Beside them what is not a leftover of ours, however old.
    Put("s/state.Ab12Cd", "a writer alive, holding its lock");
    const int held = open(Path("s/state.Ab12Cd").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    Put("target", "linked");
    fs::create_symlink(Path("target"), Path("s/state.Link12"));
    fs::create_directory(Path("s/state.Dir123"));
    ASSERT_EQ(mkfifo(Path("s/state.Fifo12").c_str(), 0600), 0);
    for (const char* name : {"s/state.Seven12", "s/state.ab-12c", "s/state.Ab12", "s/other.Ab12Cd",
                             "s/state-Ab12Cd", "s/Xstate.Ab12Cd"})
        Put(name, "not ours");
    // As root: a file of another user's under the name.
    const bool root = geteuid() == 0;
    if (root) {
        Put("s/state.Theirs", "theirs");
        ASSERT_EQ(chown(Path("s/state.Theirs").c_str(), 65534, 65534), 0);
    }
    const timespec old[2] = {{std::time(nullptr) - LeftoverSeconds - 1, 0},
                             {std::time(nullptr) - LeftoverSeconds - 1, 0}};
    for (const std::string& other : Others("s", "state")) {
        if (Path("s/" + other) != recent) {
            ASSERT_EQ(utimensat(AT_FDCWD, Path("s/" + other).c_str(), old, AT_SYMLINK_NOFOLLOW), 0)
                << other;
        }
    }

    std::string error;
    ASSERT_TRUE(WriteFileAtomically(Path("s/state"), "newer\n", error)) << error;
    EXPECT_EQ(Get("s/state"), "newer\n");
    EXPECT_FALSE(fs::exists(dead)) << "a killed writer's file stayed";
    EXPECT_TRUE(fs::exists(recent)) << "a file of a minute ago, maybe a writer's at work, went";
    auto left = Others("s", "state");
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected{"Xstate.Ab12Cd",
                                      "other.Ab12Cd",
                                      "state-Ab12Cd",
                                      "state.Ab12",
                                      "state.Ab12Cd",
                                      "state.Dir123",
                                      "state.Fifo12",
                                      "state.Link12",
                                      "state.Seven12",
                                      "state.ab-12c",
                                      fs::path(recent).filename()};
    if (root)
        expected.push_back("state.Theirs");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(Get("target"), "linked");
    close(held);
}

TEST_F(PlayerFiles, AFullDiskLeavesTheOldFile)
{
    Put("s/state", "old\n");
    // A file size limit fails the write as a full disk does.
    EXPECT_EQ(InChild([&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{8, 8};
                  if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                      return 2;
                  std::string error;
                  const bool written =
                      WriteFileAtomically(Path("s/state"), std::string(1000, 'n'), error);
                  return !written && error == "File too large" ? 0 : 1;
              }),
              0);
    EXPECT_EQ(Get("s/state"), "old\n");
    EXPECT_TRUE(Others("s", "state").empty()); // the temporary file is gone
}

TEST_F(PlayerFiles, TheNewFileIsOnTheDiskBeforeItTakesTheOldOnesPlace)
{
    Put("s/state", "old\n");
    const TFileSteps real = TFileSteps::System();
    std::vector<std::string> calls;
    std::string synced;
    TFileSteps watched = real;
    watched.Write = [&](int fd, const void* bytes, std::size_t size) {
        calls.push_back("write");
        return real.Write(fd, bytes, size);
    };
    watched.Sync = [&](int fd) {
        calls.push_back("sync");
        char bytes[64] = {};
        const ssize_t n = pread(fd, bytes, sizeof bytes, 0);
        synced.assign(bytes, n > 0 ? static_cast<std::size_t>(n) : 0);
        return real.Sync(fd);
    };
    watched.Close = [&](int fd) {
        calls.push_back("close");
        return real.Close(fd);
    };
    watched.Rename = [&](const char* from, const char* to) {
        calls.push_back("rename");
        EXPECT_EQ(Get("s/state"), "old\n") << "replaced before the rename";
        return real.Rename(from, to);
    };
    {
        TAtomicFile file(Path("s/state"), watched);
        ASSERT_TRUE(file.Write("new\n") && file.Commit()) << file.Error();
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"write", "sync", "close", "rename"}));
    EXPECT_EQ(synced, "new\n") << "synced before all of it was written";
    EXPECT_EQ(Get("s/state"), "new\n");

    // A sync the disk refuses: no rename, the old file stays, the reason is told.
    calls.clear();
    watched.Sync = [&](int) {
        calls.push_back("sync");
        errno = EIO;
        return -1;
    };
    {
        TAtomicFile file(Path("s/state"), watched);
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
    const std::string conf = Path("config/volantis/volantis.conf");
    const std::string state = Path("state/volantis/state");
    struct Case {
        std::string What;
        std::function<void()> Make;
        std::string Config; // --config
        std::string Messages;
        std::optional<int> SettingsScale, RememberedScale;
    };
    const Case cases[] = {
        {"no files", [] {}, "", "", {}, {}},
        {"both files",
         [&] {
             Put("config/volantis/volantis.conf", "scale = 2\n");
             Put("state/volantis/state", "scale = 3\n");
         },
         "", "", 2, 3},
        {"bad lines",
         [&] {
             Put("config/volantis/volantis.conf", "scale = 2\nfire = Nope\nzoom = 1\n");
             Put("state/volantis/state", "scale = 3\nfullscr");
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
             Put("config/volantis/volantis.conf", "scale = 2\n");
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
        fs::remove_all(Path("config"));
        fs::remove_all(Path("state"));
        c.Make();
        std::ostringstream messages;
        const TPlayerFiles files = LoadPlayerFiles(c.Config, env, KeyFromName, messages);
        EXPECT_EQ(messages.str(), c.Messages) << c.What;
        EXPECT_EQ(files.Settings.Scale, c.SettingsScale) << c.What;
        EXPECT_EQ(files.Remembered.Scale, c.RememberedScale) << c.What;
        EXPECT_EQ(files.SettingsPath, c.Config.empty() ? conf : c.Config) << c.What;
        EXPECT_EQ(files.StatePath, state) << c.What;
    }
}

// Half a million bad lines fill no terminal: the first few are told, the rest counted.
TEST_F(PlayerFiles, ManyProblemsAreCounted)
{
    const TEnvironment env = HomeEnv();
    const std::string conf = Path("config/volantis/volantis.conf");
    const auto told = [&](std::size_t bad) {
        std::string text;
        for (std::size_t i = 0; i < bad; ++i)
            text += "x\n";
        Put("config/volantis/volantis.conf", text + "scale = 2\n");
        std::ostringstream messages;
        EXPECT_EQ(LoadPlayerFiles("", env, KeyFromName, messages).Settings.Scale, 2) << bad;
        std::vector<std::string> lines;
        std::istringstream in(messages.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };
    const std::string first = "volantis: " + conf + ":1: cannot read 'x': it is not name = value";
    std::vector<std::string> lines = told(MaxToldProblems);
    ASSERT_EQ(lines.size(), MaxToldProblems);
    EXPECT_EQ(lines.front(), first);
    EXPECT_EQ(lines.back(), "volantis: " + conf + ":10: cannot read 'x': it is not name = value");
    lines = told(MaxToldProblems + 1);
    ASSERT_EQ(lines.size(), MaxToldProblems + 1);
    EXPECT_EQ(lines.back(), "volantis: " + conf + ": 1 more problem not told");
    lines = told(500000);
    ASSERT_EQ(lines.size(), MaxToldProblems + 1);
    EXPECT_EQ(lines.front(), first);
    EXPECT_EQ(lines.back(), "volantis: " + conf + ": 499990 more problems not told");
}

TEST_F(PlayerFiles, TheWindowIsRememberedAndTheSettingsFileNeverWritten)
{
    const TEnvironment env = HomeEnv();
    const std::string settingsText = "fire = F\nscale = 2\nbad line\n";
    Put("config/volantis/volantis.conf", settingsText);
    const auto settingsTime = fs::last_write_time(Path("config/volantis/volantis.conf"));
    std::ostringstream messages;
    const TPlayerFiles files = LoadPlayerFiles("", env, KeyFromName, messages);

    TWindowMemory memory(files.StatePath, files.Remembered, messages);
    memory.Remember({2, false});
    EXPECT_EQ(Get("state/volantis/state"), RememberedStateText({2, false}));
    memory.Remember({2, true});
    EXPECT_EQ(Get("state/volantis/state"), RememberedStateText({2, true}));
    // Unchanged: not written again.
    fs::remove(Path("state/volantis/state"));
    memory.Remember({2, true});
    EXPECT_FALSE(fs::exists(Path("state/volantis/state")));

    EXPECT_EQ(Get("config/volantis/volantis.conf"), settingsText);
    EXPECT_EQ(fs::last_write_time(Path("config/volantis/volantis.conf")), settingsTime);
    EXPECT_TRUE(Others("config/volantis", "volantis.conf").empty());

    // The state cannot be kept: told once per change, the game goes on.
    fs::create_directories(Path("state/volantis/state"));
    memory.Remember({3, true});
    memory.Remember({3, true});
    EXPECT_EQ(messages.str(), "volantis: " + Path("config/volantis/volantis.conf") +
                                  ":3: cannot read 'bad line': it is not name = value\n"
                                  "volantis: " +
                                  Path("state/volantis/state") +
                                  ": cannot write it: Is a directory; the window is not "
                                  "remembered\n");
}

TEST_F(PlayerFiles, ControllerMappingsBesideTheSettingsOrInTheHome)
{
    const TEnvironment env = HomeEnv();
    Put("config/volantis/pads.txt", "beside\n");
    Put("home/pads.txt", "home\n");
    struct Case {
        std::string Setting;
        std::optional<std::string> Text;
        std::string Messages;
    };
    for (const Case& c : {
             Case{"", std::nullopt, ""},
             Case{"pads.txt", "beside\n", ""},
             Case{"~/pads.txt", "home\n", ""},
             Case{Path("home/pads.txt"), "home\n", ""},
             Case{"none.txt", std::nullopt,
                  "volantis: " + Path("config/volantis/none.txt") +
                      ": cannot read it: No such file or directory; no controller mappings "
                      "added\n"},
         }) {
        TPlayerFiles files;
        files.SettingsPath = Path("config/volantis/volantis.conf");
        files.Settings.ControllerMappings = c.Setting;
        std::ostringstream messages;
        EXPECT_EQ(ReadControllerMappings(files, env, messages), c.Text) << c.Setting;
        EXPECT_EQ(messages.str(), c.Messages) << c.Setting;
    }
}
