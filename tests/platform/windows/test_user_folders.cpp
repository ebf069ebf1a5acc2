// The user's folders on Windows: the profile's application data folders when absolute (a drive
// or a share), and --help's lines naming them.
#include "platform/UserFolders.h"
#include "support/StandInEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(UserFolders, TheProfilesFoldersWhenAbsolute)
{
    struct Case {
        std::map<std::string, std::string> Env;
        std::string Config, State;
    };
    // Each folder has its own variable and neither stands in for the other: with APPDATA alone the
    // state folder is empty. "C:" names a drive but no root, which Windows reads relative to that
    // drive's current folder, so it is refused just as "Roaming" is. Forward slashes count as
    // absolute too and come back unchanged.
    const Case cases[] = {
        {{{"APPDATA", "C:\\Users\\p\\AppData\\Roaming"}, {"LOCALAPPDATA", "D:/local"}},
         "C:\\Users\\p\\AppData\\Roaming",
         "D:/local"},
        {{{"APPDATA", "\\\\server\\p"}}, "\\\\server\\p", ""},
        {{{"APPDATA", "Roaming"}, {"LOCALAPPDATA", "C:"}}, "", ""},
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConfigFolder(StandInEnvironment(c.Env)), c.Config);
        EXPECT_EQ(StateFolder(StandInEnvironment(c.Env)), c.State);
    }
    EXPECT_EQ(GameFolderName(), "Volantis");
}

TEST(UserFolders, HelpNamesTheProfilesFolders)
{
    const std::string help(UserFilesHelp());
    for (const char* part :
         {"%APPDATA%\\Volantis\\volantis.conf", "%LOCALAPPDATA%\\Volantis\\state"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    // XDG variables are the Linux desktop's way of naming these folders.
    EXPECT_EQ(help.find("XDG"), std::string::npos);
}
