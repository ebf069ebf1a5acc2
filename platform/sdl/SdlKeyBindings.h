#pragma once

#include "platform/KeyBindings.h"

#include <array>
#include <cstdint>
#include <functional>

// The player's keys applied to what SDL reports: the key flags of the keyboard state and the
// code of each key-down message. A key named by its place (keypad, arrows, function keys, Page
// Up, ...; SDL gives these as scancode keycodes) matches that place; any other key name matches
// the key that carries that label in the current layout.
class TSdlKeyBindings {
public:
    // No action bound: every key reports its own code, as SdlKeyMap gives it, and F11,
    // Alt+Return and Alt+keypad Enter switch fullscreen.
    TSdlKeyBindings();
    explicit TSdlKeyBindings(const TKeyBindings& bindings);

    // The key flags of a scancode-indexed state table (nonzero = down): each down key under the
    // codes its actions report (see TActionKeys), modifiers also under their generic code.
    // keycodeOf(scancode) is the keycode on the key at that place. Allocates nothing.
    void KeyFlags(const std::uint8_t* state, int count, std::array<std::uint8_t, 256>& keyFlags,
                  const std::function<int(int scancode)>& keycodeOf) const;
    // The code a key-down message reports (Shift, Ctrl and Alt under their generic code); 0 for
    // none. A key bound with Alt counts only while Alt is held and then comes first.
    std::uint8_t EventKey(int scancode, int keycode, bool alt) const;
    bool TogglesFullscreen(int scancode, int keycode, bool alt) const;
    // The first code of an action, 0 when it has none: what a controller's button for it holds.
    std::uint8_t ActionCode(TKeyAction action) const;

private:
    // Marks the codes a key reports into flags (or, with flags null, returns the first); alt
    // chooses between the keys bound with and without Alt.
    std::uint8_t BoundCode(int scancode, int keycode, bool withAlt,
                           std::array<std::uint8_t, 256>* flags) const;

    TKeyBindings bindings_;
    // Codes that mean an action to the game: an unbound key with one of them reports nothing.
    std::array<bool, 256> reserved_{};
};
