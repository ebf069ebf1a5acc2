// The player's files on Windows: the profile's folders, names in any script through the wide
// calls, and the state file replaced while another program holds the old one open: a whole new file
// or a refusal told, never a file lost or cut.
#include "../FilesTest.h"
#include "WideFile.h"
#include "files/FileAccess.h"
#include "files/PlayerFiles.h"
#include "platform/sdl/SdlKeyMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

TEST_F(PlayerFiles, WhereTheFilesAreOnWindows)
{
    EXPECT_EQ(SettingsFilePath(Env(
                  {{"APPDATA", "C:\\Users\\ann\\AppData\\Roaming"}, {"XDG_CONFIG_HOME", "/c"}})),
              "C:\\Users\\ann\\AppData\\Roaming/Volantis/volantis.conf");
    EXPECT_EQ(StateFilePath(Env({{"LOCALAPPDATA", "\\\\server\\ann"}})),
              "\\\\server\\ann/Volantis/state");
    // Only an absolute folder: a drive or a share.
    EXPECT_EQ(SettingsFilePath(Env({{"APPDATA", "Roaming"}, {"HOME", "/h"}})), "");
    EXPECT_EQ(StateFilePath(Env({{"LOCALAPPDATA", ""}})), "");
}

// UTF-8 inside, UTF-16 outside: Cyrillic, CJK and an emoji (a surrogate pair) in every folder.
TEST_F(PlayerFiles, NamesInAnyScriptAreTheNamesWindowsShows)
{
    const std::string profile = Path("\xd0\x9f\xd0\xb8\xd0\xbb\xd0\xbe\xd1\x82"); // Пилот
    const std::string state = profile + "/\xe6\x97\xa5\xe6\x9c\xac/\xf0\x9f\x9b\xa9/state";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(state, "scale = 2\r\n", error)) << error;
    EXPECT_EQ(ReadWide(Wide(state)), "scale = 2\r\n") << "bytes stay bytes";
    const TFileRead read = ReadWholeFile(state, 100);
    EXPECT_EQ(read.Result, TFileRead::TResult::Ok) << read.Error;
    EXPECT_EQ(read.Bytes, "scale = 2\r\n");

    // The settings of a profile in another script are found and read.
    const std::string conf = GameFolder(profile) + "/volantis.conf";
    ASSERT_TRUE(WriteFileAtomically(conf, "scale = 3\n", error)) << error;
    std::ostringstream messages;
    const TPlayerFiles files = LoadPlayerFiles(
        "", Env({{"APPDATA", profile}, {"LOCALAPPDATA", profile}}), KeyFromName, messages);
    EXPECT_EQ(messages.str(), "");
    EXPECT_EQ(files.SettingsPath, conf);
    EXPECT_EQ(files.Settings.Scale, 3);
}

// Another program holds the old state file open: a reader that lets others delete it sees the
// old content to its end while the new file takes the name; one that does not (an editor, a
// virus scanner) makes Windows refuse the rename, which is told and leaves the old file whole.
TEST_F(PlayerFiles, TheStateIsReplacedWholeOrRefusedWhileTheOldOneIsOpen)
{
    const std::string old(100000, 'o'), fresh(70000, 'n');
    for (const DWORD share : {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
                              DWORD{FILE_SHARE_READ}, DWORD{0}}) {
        SCOPED_TRACE(share);
        fs::remove_all(Path("s"));
        Put("s/state", old);
        const HANDLE reader = CreateFileW(Wide(Path("s/state")).c_str(), GENERIC_READ, share,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE);
        std::string error;
        const bool written = WriteFileAtomically(Path("s/state"), fresh, error);
        std::string seen(old.size() + 1, '\0');
        DWORD n = 0;
        EXPECT_TRUE(ReadFile(reader, seen.data(), static_cast<DWORD>(seen.size()), &n, nullptr));
        seen.resize(n);
        CloseHandle(reader);
        EXPECT_EQ(seen, old) << "the reader's file changed under it";
        if (written) {
            EXPECT_EQ(Get("s/state"), fresh);
        } else {
            EXPECT_EQ(error, "Permission denied");
            EXPECT_EQ(Get("s/state"), old);
        }
        EXPECT_TRUE(Others("s", "state").empty()) << "a temporary file was left";
        if (share == FILE_SHARE_READ) {
            EXPECT_FALSE(written) << "Windows renames over a file open without FILE_SHARE_DELETE";
        }
    }
}

// Another program holds the state file open without sharing it: the window's state is not kept,
// which is told, and the file stays as it was.
TEST_F(PlayerFiles, AStateFileAnotherProgramHoldsIsToldAndKept)
{
    Put(GameFolder("state") + "/state", "scale = 1\n");
    const std::string state = Path(GameFolder("state") + "/state");
    std::ostringstream messages;
    const TPlayerFiles files = LoadPlayerFiles("", HomeEnv(), KeyFromName, messages);
    const HANDLE holder = CreateFileW(Wide(state).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    TWindowMemory memory(files.StatePath, files.Remembered, messages);
    memory.Remember({2, false});
    CloseHandle(holder);
    EXPECT_EQ(messages.str(), "volantis: " + state +
                                  ": cannot write it: Permission denied; the window is not "
                                  "remembered\n");
    EXPECT_EQ(Get(GameFolder("state") + "/state"), "scale = 1\n");
    EXPECT_TRUE(Others(GameFolder("state"), "state").empty());
}
