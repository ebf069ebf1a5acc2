#pragma once

#include "files/FileAccess.h"
#include "files/UserFolders.h"

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

// Where screenshots go, and writing one there under its name (run/ScreenshotName.h). Paths are
// UTF-8, as every path of files/, and reach the system through platform/FileSystem.h.

// The folder for pictures: the one xdg-user-dir named (an absolute path other than the home
// folder itself, which is what it answers when no pictures folder is set), else Pictures in the
// home folder, else the current folder; the game's own folder "Volantis" inside it.
std::string ScreenshotFolder(std::string_view xdgPictures, std::string_view home);

// The pictures folder a user-dirs.dirs text names (XDG_PICTURES_DIR="$HOME/Pictures", the file
// xdg-user-dir reads): the last such line, $HOME at its start replaced by home, backslash escapes
// undone; empty when none is set or it is not an absolute path.
std::string PicturesFolderFromUserDirs(std::string_view userDirs, std::string_view home);

// The folder for the user's screenshots: the pictures folder that $XDG_CONFIG_HOME/user-dirs.dirs
// names (as xdg-user-dir finds it, without starting it), else as ScreenshotFolder says.
std::string UserScreenshotFolder(const TEnvironment& env);

// Writes the bytes into a new file in the folder (made if missing, private to the user) and gives
// it its name after the time once it is whole: the first name that no file has yet, never replacing
// one, so that nothing is ever overwritten nor seen cut short. Returns its path; throws
// std::runtime_error naming the folder and the reason. steps: the system calls (a test's
// stand-ins).
std::string SaveScreenshotFile(const std::string& folder, const std::tm& time,
                               std::span<const std::uint8_t> bytes,
                               const TFileSteps& steps = TFileSteps::System());
