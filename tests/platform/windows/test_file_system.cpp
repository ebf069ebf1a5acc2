// The file calls on Windows' handles and wide calls: the Windows counterparts of the Linux file
// tests that need FIFOs, symbolic links or signals.
#include "files/FileAccess.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

std::string Folder()
{
    const auto folder = fs::temp_directory_path() / "volantis-file-system";
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

void Put(const std::string& path, const std::string& bytes)
{
    TOpenFile file(OpenToWrite(path, {.Create = true, .Empty = true}));
    ASSERT_TRUE(file.IsOpen()) << path << ": " << errno;
    ASSERT_EQ(WriteAll(file.Get(), bytes), 0);
    ASSERT_EQ(SyncFile(file.Get()), 0);
    ASSERT_TRUE(file.Close());
}

// Makes the file or folder an hour old (the C++ library's clock cannot touch a folder here).
void MakeOld(const std::string& path)
{
    const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
    time.QuadPart -= 36000000000ULL;
    const FILETIME old{time.LowPart, time.HighPart};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &old));
    CloseHandle(file);
}

std::string Get(const std::string& path)
{
    const TFileRead read = ReadWholeFile(path, 1024);
    return read.Result == TFileRead::TResult::Ok        ? read.Bytes
           : read.Result == TFileRead::TResult::Missing ? "(missing)"
                                                        : "(failed: " + read.Error + ")";
}

// The state file is written as a temporary file renamed over the old one: the C runtime's rename
// refuses an existing target, this one replaces it whole. Bytes stay bytes (no text mode).
TEST(FileSystem, RenameReplacesTheTargetWhole)
{
    const std::string folder = Folder();
    Put(folder + "/state", "scale = 1\n");
    Put(folder + "/state.new", "scale = 2\n\x1a\r\n");
    ASSERT_EQ(RenameFile(folder + "/state.new", folder + "/state"), 0);
    EXPECT_EQ(Get(folder + "/state"), "scale = 2\n\x1a\r\n");
    EXPECT_EQ(Get(folder + "/state.new"), "(missing)");

    std::string error;
    ASSERT_TRUE(WriteFileAtomically(folder + "\\state", "scale = 3\n", error)) << error;
    EXPECT_EQ(Get(folder + "/state"), "scale = 3\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(FileSystem, RenameToANewFileRefusesAnExistingTarget)
{
    const std::string folder = Folder();
    Put(folder + "/a", "new");
    Put(folder + "/b", "old");
    errno = 0;
    EXPECT_EQ(RenameToNewFile(folder + "/a", folder + "/b"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Get(folder + "/b"), "old");
    EXPECT_EQ(RenameToNewFile(folder + "/a", folder + "/c"), 0);
    EXPECT_EQ(Get(folder + "/c"), "new");
    EXPECT_EQ(Get(folder + "/a"), "(missing)");
}

// Another program may hold the old file open (an editor, a virus scanner): Windows may then
// refuse the rename, but a refused rename leaves the old file as it was.
TEST(FileSystem, RenameOverAnOpenFileReplacesItOrLeavesItWhole)
{
    const std::string folder = Folder();
    Put(folder + "/state", "old");
    Put(folder + "/state.new", "new");
    TOpenFile reader(OpenToRead(folder + "/state"));
    ASSERT_TRUE(reader.IsOpen());
    const int result = RenameFile(folder + "/state.new", folder + "/state");
    const int error = errno;
    reader.Reset();
    if (result == 0) {
        EXPECT_EQ(Get(folder + "/state"), "new");
    } else {
        EXPECT_EQ(error, EACCES);
        EXPECT_EQ(Get(folder + "/state"), "old");
        EXPECT_EQ(Get(folder + "/state.new"), "new");
    }
}

// Paths are UTF-8 inside and reach Windows through its wide calls; folders are made with either
// separator.
TEST(FileSystem, PathsInAnyLanguage)
{
    const std::string folder =
        Folder() + "\\\xc3\x9c\x62\x75\x6e\x67/\xd0\xb6 \xe2\x82\xac\\\xe6\x97\xa5";
    std::string failed;
    ASSERT_EQ(MakeFolders(folder, failed), 0) << failed << ": " << errno;
    EXPECT_EQ(MakeFolders(folder, failed), 0) << "made again";
    const std::string file = folder + "/\xe6\x97\xa5\xe6\x9c\xac.conf";
    Put(file, "x");
    TFileStatus status;
    ASSERT_TRUE(StatusOfPath(file, false, status));
    EXPECT_EQ(status.Kind, TFileStatus::TKind::Regular);
    EXPECT_EQ(status.Size, 1u);
    ASSERT_TRUE(StatusOfPath(folder, true, status));
    EXPECT_EQ(status.Kind, TFileStatus::TKind::Folder);
    // The same file as Windows spells it.
    const fs::path wide(std::u8string(reinterpret_cast<const char8_t*>(file.c_str())));
    EXPECT_TRUE(fs::exists(wide));
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"\xe6\x97\xa5\xe6\x9c\xac.conf"});
    EXPECT_EQ(RemoveFile(file), 0);
    EXPECT_FALSE(fs::exists(wide));
    EXPECT_EQ(Get(folder), "(failed: it is a directory)");
}

TEST(FileSystem, TwoNamesOfOneFileAreTheSameFile)
{
    const std::string folder = Folder();
    Put(folder + "/a", "a");
    Put(folder + "/b", "b");
    TFileStatus a, again, b;
    ASSERT_TRUE(StatusOfPath(folder + "/a", true, a));
    ASSERT_TRUE(StatusOfPath(folder + "\\.\\a", true, again));
    ASSERT_TRUE(StatusOfPath(folder + "/b", true, b));
    EXPECT_TRUE(SameFile(a, again));
    EXPECT_FALSE(SameFile(a, b));
}

TEST(FileSystem, TemporaryFilesAreMadeExclusivelyAndLocked)
{
    const std::string path = Folder() + "/state.AbC123";
    TOpenFile made(MakeNewFile(path, 0600));
    ASSERT_TRUE(made.IsOpen());
    errno = 0;
    EXPECT_EQ(MakeNewFile(path, 0600), NoFileHandle);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(OpenToWrite(path, {.Create = true, .OnlyNew = true}), NoFileHandle);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(LockWholeFile(made.Get(), true), 0);
    const TOpenFile other(OpenToRead(path));
    ASSERT_TRUE(other.IsOpen());
    EXPECT_EQ(LockWholeFile(other.Get(), false), -1); // held by its maker
    EXPECT_EQ(errno, EWOULDBLOCK);
}

// What a killed writer left is removed once it is old and no writer holds it; a living writer's
// file, a fresh one and a folder stay.
TEST(FileSystem, OnlyIdleFilesAreRemoved)
{
    const std::string folder = Folder();
    for (const char* name : {"left", "held", "fresh"})
        Put(folder + "/" + name, name);
    fs::create_directory(folder + "/folder");
    for (const char* name : {"left", "held", "folder"})
        MakeOld(folder + "/" + name);
    TOpenFile holder(OpenToRead(folder + "/held"));
    ASSERT_TRUE(holder.IsOpen());
    ASSERT_EQ(LockWholeFile(holder.Get(), true), 0);

    EXPECT_TRUE(RemoveIdleFile(folder, "left", 60));
    EXPECT_FALSE(RemoveIdleFile(folder, "held", 60));
    EXPECT_FALSE(RemoveIdleFile(folder, "fresh", 60));
    EXPECT_FALSE(RemoveIdleFile(folder, "folder", 60));
    EXPECT_FALSE(RemoveIdleFile(folder, "missing", 60));
    EXPECT_FALSE(fs::exists(folder + "/left"));
    EXPECT_EQ(Get(folder + "/held"), "held");
    EXPECT_EQ(Get(folder + "/fresh"), "fresh");
    holder.Reset();
    EXPECT_TRUE(RemoveIdleFile(folder, "held", 60));
    EXPECT_FALSE(fs::exists(folder + "/held"));
}

// A header rewritten at its offset leaves the next write where it was; a file cut back keeps its
// position too.
TEST(FileSystem, WritesAtAnOffsetAndCutsLeaveThePosition)
{
    const std::string path = Folder() + "/out.wav";
    {
        TOpenFile file(OpenToWrite(path, {.Create = true, .Empty = true}));
        ASSERT_TRUE(file.IsOpen());
        ASSERT_EQ(WriteAll(file.Get(), "RIFF....data"), 0);
        ASSERT_EQ(WriteSomeAt(file.Get(), "1234", 4, 4), 4);
        ASSERT_EQ(WriteAll(file.Get(), "xyz"), 0);
        ASSERT_EQ(TruncateFile(file.Get(), 14), 0);
        ASSERT_EQ(WriteAll(file.Get(), "!"), 0);
    }
    EXPECT_EQ(Get(path), std::string("RIFF1234dataxy\0!", 16));
}

} // namespace
