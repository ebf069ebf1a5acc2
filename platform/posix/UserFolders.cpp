/*
 * Works out a user's settings and state folders from an environment lookup that the caller passes
 * in. ConfigFolder and StateFolder both go through BaseFolder, which prefers the XDG variable and
 * otherwise builds on HomeFolder. An empty result means that no folder could be worked out;
 * nothing here checks or creates one.
 */
#include "platform/UserFolders.h"

namespace {
// An XDG base folder, or the home's fallback below it.
std::string BaseFolder(const TEnvironment& env, const char* variable, std::string_view fallback)
{
    // XDG paths must be absolute, so a relative value counts as unset: "conf" with HOME at /home/u
    // gives /home/u/.config.
    if (const char* value = env(variable); value && value[0] == '/')
        return value;
    const std::string home = HomeFolder(env);
    return home.empty() ? "" : home + "/" + std::string(fallback);
}
} // namespace

std::string HomeFolder(const TEnvironment& env)
{
    const char* home = env("HOME");
    return home && *home ? home : "";
}

std::string ConfigFolder(const TEnvironment& env)
{
    return BaseFolder(env, "XDG_CONFIG_HOME", ".config");
}

std::string StateFolder(const TEnvironment& env)
{
    return BaseFolder(env, "XDG_STATE_HOME", ".local/state");
}

std::string_view GameFolderName()
{
    return "volantis";
}

std::string_view UserFilesHelp()
{
    return "  $XDG_CONFIG_HOME/volantis/volantis.conf   the settings (~/.config/... when unset);\n"
           "                                            the game never writes it\n"
           "  $XDG_STATE_HOME/volantis/state            fullscreen and scale as last left\n"
           "                                            (~/.local/state/... when unset)\n";
}

std::string KnownPicturesFolder()
{
    return {};
}
