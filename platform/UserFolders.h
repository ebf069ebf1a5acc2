#pragma once

#include <functional>
#include <string>
#include <string_view>

// The user's folders as this system names them, from the environment (getenv or a stand-in):
// on Linux the XDG base directories and the home folder (platform/posix), on Windows the
// profile's application data folders and the known Pictures folder (platform/windows).

// getenv, or a stand-in for it.
using TEnvironment = std::function<const char*(const char* name)>;

// $HOME on Linux, %USERPROFILE% on Windows; empty when unset or empty.
std::string HomeFolder(const TEnvironment& env);
// Settings: $XDG_CONFIG_HOME, ~/.config when that is unset or not absolute; %APPDATA% on Windows.
// Empty when the system names none.
std::string ConfigFolder(const TEnvironment& env);
// State: $XDG_STATE_HOME, ~/.local/state likewise; %LOCALAPPDATA% on Windows.
std::string StateFolder(const TEnvironment& env);
// The game's own folder inside those: "volantis" on Linux, "Volantis" on Windows.
std::string_view GameFolderName();
// Where the settings and the state file are, as --help tells it on this system: lines of the
// form "  PATH   what it holds", each ending in a newline.
std::string_view UserFilesHelp();
// The user's pictures folder as the system itself knows it (Windows' known folder, wherever the
// user moved it); empty on Linux, where files reads the XDG user-dirs file instead.
std::string KnownPicturesFolder();
