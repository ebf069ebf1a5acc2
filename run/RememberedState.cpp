/*
 * Reads and writes the remembered window state as setting lines, using the shared value readers.
 */
#include "run/RememberedState.h"

TRememberedState ReadRememberedState(std::string_view text, std::vector<TSettingsProblem>& problems)
{
    TRememberedState state;
    ReadSettingLines(text, problems, [&](const TSettingLine& line) {
        if (line.Name == "scale")
            state.Scale = ReadScaleSetting(line, problems);
        else if (line.Name == "fullscreen")
            state.Fullscreen = ReadYesNoSetting(line, problems);
        else
            problems.push_back({line.Line, "unknown setting " + Quoted(line.Name)});
    });
    return state;
}

std::string RememberedStateText(const TRememberedState& state)
{
    std::string text = "# How the volantis window was left; the game rewrites this file.\n";
    // An unset value gets no line and so reads back as unset.
    if (state.Scale)
        text += "scale = " + std::to_string(*state.Scale) + "\n";
    if (state.Fullscreen)
        text += std::string("fullscreen = ") + (*state.Fullscreen ? "yes" : "no") + "\n";
    return text;
}
