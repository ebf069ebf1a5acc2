#pragma once

#include "platform/FitMode.h"
#include "platform/KeyBindings.h"
#include "run/PlayerSettingsText.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The key number the input backend gives a key name, 0 for a name it does not know.
using TKeyNameResolver = std::function<std::int32_t(std::string_view name)>;

// What the player chose in the settings file (volantis.conf): the keys of each action, how the
// window starts, and a file of controller mappings. Unset start values leave the choice to the
// command line, the remembered window and the defaults.
struct TPlayerSettings {
    TKeyBindings Keys;
    std::optional<int> Scale;
    std::optional<TFitMode> Fit;
    std::optional<bool> Fullscreen;
    std::string ControllerMappings; // as written; empty: none
    // The address of the page that plays shared flights, which `--share` puts before a
    // flight's fragment; empty: none.
    std::string WebPage;
};

// The setting that names an action's keys ("fire", "speed-up", ...).
std::string_view ActionSettingName(TKeyAction action);
// The keys of an action when the settings file does not name them, as the file would write them.
std::string_view DefaultActionKeys(TKeyAction action);
// The virtual-key codes the game reads for an action (TActionKeys::Codes), the one a chosen key
// reports first: Left arrow, Right arrow, Space, keypad minus and plus, Escape.
std::vector<std::uint8_t> GameActionCodes(TKeyAction action);

// Whether text is an address web-page takes: http:// or https://, a host, no blank and no
// fragment (the flight's goes there).
bool IsWebPageAddress(std::string_view text);

// Today's keys plus the speed keys of keyboards without a keypad; nothing else set.
TPlayerSettings DefaultPlayerSettings(const TKeyNameResolver& keyFromName);

// Reads a settings file's text over the defaults. A line that cannot be read, an unknown
// setting, an unknown key name or a value out of range adds a problem and is ignored; every
// other line applies, a later line for the same setting replacing an earlier one.
//
//   turn-anticlockwise, turn-clockwise, fire, speed-down, speed-up, toggle-fullscreen, quit
//       = key names separated by commas (SDL's names; "Comma" for the comma key; Alt+ before a
//         name for toggle-fullscreen and quit); an empty value leaves the action without keys
//   scale = 1 to 8      fit = integer | aspect | stretch      fullscreen = yes | no
//   controller-mappings = a file of SDL controller mappings
//   web-page = an http:// or https:// address without a #fragment
TPlayerSettings ReadPlayerSettings(std::string_view text, const TKeyNameResolver& keyFromName,
                                   std::vector<TSettingsProblem>& problems);
