#pragma once

#include "platform/FitMode.h"
#include "run/CommandLine.h"
#include "run/PlayerSettings.h"
#include "run/RememberedState.h"

#include <optional>

// How the window starts. Each value comes from the first that names it: the command line, the
// settings file, the remembered window; else the game's default (scale 1, windowed).
struct TStartSettings {
    int Scale = 1;
    bool Fullscreen = false;
    std::optional<TFitMode> Fit; // none: the window's own default
    friend bool operator==(const TStartSettings&, const TStartSettings&) = default;
};

TStartSettings ChooseStartSettings(const TCommandLine& line, const TPlayerSettings& settings,
                                   const TRememberedState& remembered);
