#pragma once

#include <optional>
#include <string_view>

// Who scales the picture to the screen: chosen by what the machine has, the processor, or the
// graphics card (through SDL's accelerated renderer).
enum class TRendererChoice { Auto, Software, Gpu };

// "auto", "software" or "gpu", as the command line spells them.
constexpr std::string_view RendererChoiceName(TRendererChoice choice)
{
    switch (choice) {
    case TRendererChoice::Software:
        return "software";
    case TRendererChoice::Gpu:
        return "gpu";
    case TRendererChoice::Auto:
        break;
    }
    return "auto";
}

constexpr std::optional<TRendererChoice> ParseRendererChoice(std::string_view name)
{
    for (TRendererChoice choice :
         {TRendererChoice::Auto, TRendererChoice::Software, TRendererChoice::Gpu})
        if (RendererChoiceName(choice) == name)
            return choice;
    return std::nullopt;
}
