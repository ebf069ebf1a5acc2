// The player's files where POSIX is needed: the XDG folders, a FIFO in a file's place, modes,
// the user nobody, processes killed or limited in the middle of a write, file locks and links.
#include "../FilesTest.h"
#include "FifoWatch.h"
#include "files/FileAccess.h"
#include "files/PlayerFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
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

// A FIFO in the file's place is refused at once, without waiting for a writer.
TEST_F(PlayerFiles, AFifoInTheFilesPlaceIsRefusedWithoutWaiting)
{
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    TFifoWatch watch(Path("pipe"));
    const TFileRead read = ReadWholeFile(Path("pipe"), 100);
    EXPECT_FALSE(watch.Waited()) << "the read waited for a writer";
    EXPECT_EQ(read.Result, TFileRead::TResult::Failed);
    EXPECT_EQ(read.Bytes, "");
    EXPECT_EQ(read.Error, "it is not a regular file");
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

// The folders made for the state are the user's alone.
TEST_F(PlayerFiles, AtomicWriteMakesPrivateFolders)
{
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(Path("a/b/state"), "one\n", error)) << error;
    EXPECT_EQ(fs::status(Path("a")).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(Path("a/b")).permissions() & fs::perms::all, fs::perms::owner_all);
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
