/*
 * Picks each start value on its own, so the scale may come from the command line and fullscreen
 * from the remembered window.
 */
#include "run/StartSettings.h"

TStartSettings ChooseStartSettings(const TCommandLine& line, const TPlayerSettings& settings,
                                   const TRememberedState& remembered)
{
    TStartSettings start;
    // start.Scale still holds its default here, which makes it the last resort.
    start.Scale = line.ScaleGiven ? line.Scale
                                  : settings.Scale.value_or(remembered.Scale.value_or(start.Scale));
    start.Fullscreen =
        line.FullscreenGiven
            ? line.Fullscreen
            : settings.Fullscreen.value_or(remembered.Fullscreen.value_or(start.Fullscreen));
    start.Fit = line.FitGiven ? std::optional(line.Fit) : settings.Fit;
    return start;
}
