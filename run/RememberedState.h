#pragma once

#include "run/PlayerSettingsText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the window was left: fullscreen or not and its scale. The program keeps it in a state file
// of its own and starts that way when neither the command line nor the settings file says
// otherwise.
struct TRememberedState {
    std::optional<int> Scale;
    std::optional<bool> Fullscreen;
    friend bool operator==(const TRememberedState&, const TRememberedState&) = default;
};

// Reads the state file's text: `scale = N` and `fullscreen = yes|no` lines. A damaged line (a
// file cut short, say) adds a problem and leaves its value unset.
TRememberedState ReadRememberedState(std::string_view text,
                                     std::vector<TSettingsProblem>& problems);
// The state file's text, read back by ReadRememberedState.
std::string RememberedStateText(const TRememberedState& state);
