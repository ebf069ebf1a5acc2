// The POSIX file calls app/files makes, as platform/windows gives them: the Windows counterparts
// of the Linux file tests that need FIFOs, symbolic links or signals.
#include "platform/windows/PosixFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string Folder()
{
    const auto folder = std::filesystem::temp_directory_path() / "volantis-posix-files";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

void Put(const std::string& path, const std::string& bytes)
{
    const int fd = VolantisOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(_write(fd, bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
    ASSERT_EQ(VolantisFsync(fd), 0);
    _close(fd);
}

std::string Get(const std::string& path)
{
    const int fd = VolantisOpen(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "(missing)";
    std::string bytes(256, '\0');
    const int n = _read(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
    _close(fd);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

// The state file is written as a temporary file renamed over the old one: msvcrt's rename
// refuses an existing target, this one replaces it whole. Bytes stay bytes (no text mode).
TEST(PosixFiles, RenameReplacesTheTargetWhole)
{
    const std::string folder = Folder();
    Put(folder + "/state", "scale = 1\n");
    Put(folder + "/state.new", "scale = 2\n\x1a\r\n");
    ASSERT_EQ(VolantisRename((folder + "/state.new").c_str(), (folder + "/state").c_str()), 0);
    EXPECT_EQ(Get(folder + "/state"), "scale = 2\n\x1a\r\n");
    EXPECT_EQ(Get(folder + "/state.new"), "(missing)");
}

TEST(PosixFiles, RenameWithoutReplacingRefusesAnExistingTarget)
{
    const std::string folder = Folder();
    Put(folder + "/a", "new");
    Put(folder + "/b", "old");
    errno = 0;
    EXPECT_EQ(VolantisRenameat2(AT_FDCWD, (folder + "/a").c_str(), AT_FDCWD,
                                (folder + "/b").c_str(), RENAME_NOREPLACE),
              -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Get(folder + "/b"), "old");
    EXPECT_EQ(VolantisRenameat2(AT_FDCWD, (folder + "/a").c_str(), AT_FDCWD,
                                (folder + "/c").c_str(), RENAME_NOREPLACE),
              0);
    EXPECT_EQ(Get(folder + "/c"), "new");
}

// Another program may hold the old file open (an editor, a virus scanner): Windows may then
// refuse the rename, but a refused rename leaves the old file as it was.
TEST(PosixFiles, RenameOverAnOpenFileReplacesItOrLeavesItWhole)
{
    const std::string folder = Folder();
    Put(folder + "/state", "old");
    Put(folder + "/state.new", "new");
    const int reader = VolantisOpen((folder + "/state").c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    const int result = VolantisRename((folder + "/state.new").c_str(), (folder + "/state").c_str());
    _close(reader);
    if (result == 0) {
        EXPECT_EQ(Get(folder + "/state"), "new");
    } else {
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(Get(folder + "/state"), "old");
        EXPECT_EQ(Get(folder + "/state.new"), "new");
    }
}

// Paths are UTF-8 inside and reach Windows through its wide calls.
TEST(PosixFiles, PathsInAnyLanguage)
{
    const std::string folder = Folder() + "/\xc3\x9c\x62\x75\x6e\x67 \xd0\xb6 \xe2\x82\xac";
    ASSERT_EQ(VolantisMkdir(folder.c_str(), 0700), 0);
    Put(folder + "/\xe6\x97\xa5\xe6\x9c\xac.conf", "x");
    struct stat info {};
    ASSERT_EQ(VolantisStat((folder + "/\xe6\x97\xa5\xe6\x9c\xac.conf").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 1);
    // The same folder as Windows spells it.
    EXPECT_TRUE(std::filesystem::exists(
        std::filesystem::u8path(folder + "/\xe6\x97\xa5\xe6\x9c\xac.conf")));
    EXPECT_EQ(VolantisUnlink((folder + "/\xe6\x97\xa5\xe6\x9c\xac.conf").c_str()), 0);
    EXPECT_NE(VolantisStat(folder.c_str(), &info), -1);
}

TEST(PosixFiles, TemporaryFilesAreMadeExclusivelyAndLocked)
{
    const std::string folder = Folder();
    std::string pattern = folder + "/state.XXXXXX";
    const int fd = VolantisMkostemp(pattern.data(), 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(pattern.find("XXXXXX"), std::string::npos);
    EXPECT_EQ(VolantisOpen(pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(VolantisFlock(fd, LOCK_EX), 0);
    const int other = VolantisOpen(pattern.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_EQ(VolantisFlock(other, LOCK_EX | LOCK_NB), -1); // held by its maker
    _close(other);
    _close(fd);
}

} // namespace
