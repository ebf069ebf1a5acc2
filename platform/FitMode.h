#pragma once

#include <optional>
#include <string_view>

// How the 640 x 480 frame fills a larger window or screen: the largest whole scale centred on
// black, the largest 4:3 picture with sharp pixel edges, or the whole area.
enum class TFitMode { Integer, Aspect, Stretch };

// "integer", "aspect" or "stretch", as the command line and the settings file spell them.
constexpr std::string_view FitModeName(TFitMode mode)
{
    switch (mode) {
    case TFitMode::Aspect:
        return "aspect";
    case TFitMode::Stretch:
        return "stretch";
    case TFitMode::Integer:
        break;
    }
    return "integer";
}

constexpr std::optional<TFitMode> ParseFitMode(std::string_view name)
{
    for (TFitMode mode : {TFitMode::Integer, TFitMode::Aspect, TFitMode::Stretch})
        if (FitModeName(mode) == name)
            return mode;
    return std::nullopt;
}
