#pragma once

#include "files/UserFolders.h"
#include "run/PlayerSettings.h"
#include "run/RememberedState.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

// The player's files: the settings file the player writes (read only) and the state file where
// the game remembers the window. Every problem with them is one line on the message stream,
// and the game goes on with the defaults for what could not be read.

// $XDG_CONFIG_HOME/volantis/volantis.conf, ~/.config/volantis/volantis.conf when that is unset
// or not absolute; empty without a home.
std::string SettingsFilePath(const TEnvironment& env);
// $XDG_STATE_HOME/volantis/state, ~/.local/state/volantis/state likewise.
std::string StateFilePath(const TEnvironment& env);

inline constexpr std::size_t MaxSettingsFileSize = 1 << 20;
inline constexpr std::size_t MaxStateFileSize = 1 << 16;
inline constexpr std::size_t MaxMappingsFileSize = 16 << 20;
// The problems of one file told line by line; the rest are counted in one more line.
inline constexpr std::size_t MaxToldProblems = 10;

struct TPlayerFiles {
    TPlayerSettings Settings;
    TRememberedState Remembered;
    std::string SettingsPath, StatePath;
};

// Reads the settings file (configFile, or the usual one when empty; only a missing usual file
// goes untold) and the state file.
TPlayerFiles LoadPlayerFiles(const std::string& configFile, const TEnvironment& env,
                             const TKeyNameResolver& keyFromName, std::ostream& messages);

// The controller mappings file the settings name: a path starting with ~/ is in the home, a
// relative one beside the settings file. Nothing (and a message) when it cannot be read.
std::optional<std::string> ReadControllerMappings(const TPlayerFiles& files,
                                                  const TEnvironment& env, std::ostream& messages);

// Keeps the window's state in the state file, rewritten whole whenever it changes.
class TWindowMemory {
public:
    TWindowMemory(std::string path, TRememberedState held, std::ostream& messages)
        : path_(std::move(path)), held_(held), messages_(messages)
    {
    }
    // Writes now unless the file already holds it; a failure is told once per change.
    void Remember(const TRememberedState& state);
    const TRememberedState& Held() const { return held_; }

private:
    std::string path_;
    TRememberedState held_;
    std::ostream& messages_;
};
