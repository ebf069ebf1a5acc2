// The user's folders on Linux: the XDG base folders when absolute, else the home's fallbacks,
// and --help's lines naming them.
#include "platform/UserFolders.h"
#include "support/StandInEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(UserFolders, XdgFoldersWhenAbsoluteElseBelowTheHome)
{
    struct Case {
        std::map<std::string, std::string> Env;
        std::string Config, State;
    };
    const Case cases[] = {
        {{{"HOME", "/home/p"}}, "/home/p/.config", "/home/p/.local/state"},
        {{{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_STATE_HOME", "/s"}}, "/c", "/s"},
        // A relative XDG folder is no folder, as the base directory rules say.
        {{{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", "c"}, {"XDG_STATE_HOME", ""}},
         "/home/p/.config",
         "/home/p/.local/state"},
        {{{"HOME", ""}}, "", ""},
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConfigFolder(StandInEnvironment(c.Env)), c.Config);
        EXPECT_EQ(StateFolder(StandInEnvironment(c.Env)), c.State);
    }
    EXPECT_EQ(GameFolderName(), "volantis");
}

TEST(UserFolders, HelpNamesTheXdgFolders)
{
    const std::string help(UserFilesHelp());
    for (const char* part :
         {"$XDG_CONFIG_HOME/volantis/volantis.conf", "$XDG_STATE_HOME/volantis/state", "~/.config"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    EXPECT_EQ(help.back(), '\n');
}
