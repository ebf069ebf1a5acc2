/*
 * Finds the user's folders: home, settings and state through the environment the caller passes,
 * pictures by asking the shell. An empty string means that no usable folder was found.
 */
#include "platform/UserFolders.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace {
// A folder from the profile's variables, only when absolute (a drive or a share).
std::string ProfileFolder(const TEnvironment& env, const char* variable)
{
    const char* value = env(variable);
    if (!value)
        return {};
    const std::string_view folder = value;
    // C:\Users passes as a drive and \\server\share as a share. C:Users and \Users do not, since
    // they depend on the current folder or drive.
    const bool drive =
        folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/');
    const bool share = folder.starts_with("\\\\");
    return drive || share ? std::string(folder) : std::string();
}
} // namespace

std::string HomeFolder(const TEnvironment& env)
{
    return ProfileFolder(env, "USERPROFILE");
}

std::string ConfigFolder(const TEnvironment& env)
{
    return ProfileFolder(env, "APPDATA");
}

std::string StateFolder(const TEnvironment& env)
{
    return ProfileFolder(env, "LOCALAPPDATA");
}

std::string_view GameFolderName()
{
    return "Volantis";
}

std::string_view UserFilesHelp()
{
    return "  %APPDATA%\\Volantis\\volantis.conf          the settings; the game never writes it\n"
           "  %LOCALAPPDATA%\\Volantis\\state             fullscreen and scale as last left\n";
}

std::string KnownPicturesFolder()
{
    PWSTR path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &path) == S_OK)
        folder = Utf8FromWide(path);
    // The shell allocates the path and the caller frees it, after a failure too; CoTaskMemFree
    // accepts null.
    CoTaskMemFree(path);
    return folder;
}
