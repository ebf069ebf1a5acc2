#pragma once

#include <array>
#include <cstdint>
#include <vector>

// What the player does with keys. Each action has keys of the player's choosing.
enum class TKeyAction : int {
    TurnAnticlockwise,
    TurnClockwise,
    Fire,
    SpeedDown,
    SpeedUp,
    ToggleFullscreen,
    Quit,
};
inline constexpr int KeyActionCount = 7;

// One key of an action: the input backend's key number (SDL's keycode), alone or with Alt held.
struct TBoundKey {
    std::int32_t Key = 0;
    bool Alt = false;
    friend bool operator==(const TBoundKey&, const TBoundKey&) = default;
};

struct TActionKeys {
    std::vector<TBoundKey> Keys;
    // The virtual-key codes the game reads for this action. A bound key whose own code is among
    // them reports that code, any other bound key the first; an unbound key whose own code is
    // among them reports nothing, so that only the chosen keys act. Empty for an action the
    // window handles itself (fullscreen).
    std::vector<std::uint8_t> Codes;
};

// The keys and codes of every action, indexed by TKeyAction.
using TKeyBindings = std::array<TActionKeys, KeyActionCount>;

constexpr std::size_t ActionIndex(TKeyAction action)
{
    return static_cast<std::size_t>(action);
}
