// Screenshots where POSIX is needed: a write the disk refuses under a file size limit, and the
// program killed in the middle of a shot.
#include "../FilesTest.h"
#include "files/FileAccess.h"
#include "files/ScreenshotFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

TEST_F(ScreenshotFolderTest, AWriteTheDiskRefusesIsToldAndLeavesNoCutFile)
{
    // Files may grow to 4 bytes only, and the signal for going beyond is ignored: the write
    // fails as on a full disk, after a part of the picture is in.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string folder = Path("Volantis");
    std::string error;
    try {
        SaveScreenshotFile(folder, Time(2026, 1, 1, 0, 0, 0), std::vector<std::uint8_t>(100, 7));
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(error, "cannot write a screenshot in " + folder + ": " + std::strerror(EFBIG));
    EXPECT_TRUE(fs::is_empty(folder)) << "a cut picture was left behind";
}

TEST_F(ScreenshotFolderTest, AShotCutShortByTheProgramsDeathIsSeenUnderNoName)
{
    const std::string folder = Path("Volantis");
    const std::tm t = Time(2026, 1, 1, 0, 0, 0);
    // Killed in the middle of the picture: a file may grow to 4 bytes only, and going beyond
    // ends the process (SIGXFSZ).
    const pid_t child = fork();
    if (child == 0) {
        const rlimit small{4, 4};
        std::signal(SIGXFSZ, SIG_DFL);
        setrlimit(RLIMIT_FSIZE, &small);
        try {
            SaveScreenshotFile(folder, t, std::vector<std::uint8_t>(100, 7));
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_FALSE(left[0].filename().string().starts_with("volantis-")) << left[0];

    // A later shot takes the first name, and the leftover goes once it is old.
    const timespec old[2] = {{std::time(nullptr) - LeftoverSeconds - 1, 0},
                             {std::time(nullptr) - LeftoverSeconds - 1, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, left[0].c_str(), old, 0), 0);
    EXPECT_EQ(SaveScreenshotFile(folder, t, std::vector<std::uint8_t>{1, 2}),
              folder + "/volantis-20260101-000000.png");
    EXPECT_EQ(Contents(folder + "/volantis-20260101-000000.png"), "\x01\x02");
    EXPECT_FALSE(fs::exists(left[0]));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}
