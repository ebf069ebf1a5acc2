/*
 * Translates SDL's scancodes and keycodes into virtual-key codes through the player's bindings.
 * KeyFlags does this for the whole keyboard state and EventKey for one key message; both look for
 * a bound action first and fall back to the key's own code only where no action has reserved it.
 * The constructors fill the tables, which the const methods then only read.
 */
#include "platform/sdl/SdlKeyBindings.h"

#include "platform/InputBackend.h"
#include "platform/sdl/SdlKeyMap.h"

#include <SDL.h>

#include <algorithm>

namespace {
bool Matches(const TBoundKey& bound, int scancode, int keycode)
{
    // F11 is keycode 0x40000044; without the mask bit that leaves scancode 68, compared by place
    // whatever the layout.
    if (bound.Key & SDLK_SCANCODE_MASK)
        return scancode == (bound.Key & ~SDLK_SCANCODE_MASK);
    return keycode == bound.Key;
}

// Keeps the key's own code when the action lists it, otherwise gives the action's first. The list
// must not be empty, which callers check beforehand.
std::uint8_t ReportedCode(const TActionKeys& action, std::uint8_t own)
{
    const auto& codes = action.Codes;
    return std::find(codes.begin(), codes.end(), own) != codes.end() ? own : codes.front();
}
} // namespace

TSdlKeyBindings::TSdlKeyBindings()
{
    bindings_[ActionIndex(TKeyAction::ToggleFullscreen)].Keys = {
        {SDLK_F11, false}, {SDLK_RETURN, true}, {SDLK_KP_ENTER, true}};
}

TSdlKeyBindings::TSdlKeyBindings(const TKeyBindings& bindings) : bindings_(bindings)
{
    for (const TActionKeys& action : bindings_)
        for (std::uint8_t code : action.Codes)
            reserved_[code] = true;
}

std::uint8_t TSdlKeyBindings::BoundCode(int scancode, int keycode, bool withAlt,
                                        std::array<std::uint8_t, 256>* flags) const
{
    const std::uint8_t own = VirtualKeyFromKey(scancode, keycode);
    std::uint8_t first = 0;
    for (const TActionKeys& action : bindings_) {
        if (action.Codes.empty())
            continue;
        for (const TBoundKey& bound : action.Keys)
            if (bound.Alt == withAlt && Matches(bound, scancode, keycode)) {
                const std::uint8_t code = ReportedCode(action, own);
                if (!flags)
                    return code;
                (*flags)[code] = 0x80;
                // The break leaves only this action's keys: with flags given, the search goes on,
                // so one key can hold several actions at once. The result stays 0 when nothing
                // matched.
                first = first ? first : code;
                break;
            }
    }
    return first;
}

void TSdlKeyBindings::KeyFlags(const std::uint8_t* state, int count,
                               std::array<std::uint8_t, 256>& keyFlags,
                               const std::function<int(int)>& keycodeOf) const
{
    keyFlags.fill(0);
    for (int scancode = 0; state && scancode < count; ++scancode) {
        if (!state[scancode])
            continue;
        const int keycode = keycodeOf(scancode);
        // Only bindings without Alt count here; a key bound just with Alt falls through to its own
        // code, unless that is reserved.
        if (BoundCode(scancode, keycode, false, &keyFlags))
            continue;
        const std::uint8_t own = VirtualKeyFromKey(scancode, keycode);
        if (own && !reserved_[own])
            keyFlags[own] = 0x80;
    }
    // Comes after the loop because it works on the flags of all the keys held.
    AddGenericModifierKeys(keyFlags);
}

std::uint8_t TSdlKeyBindings::EventKey(int scancode, int keycode, bool alt) const
{
    // Of the key messages the game acts only on quitting: a key that also does something else
    // must still quit.
    const TActionKeys& quit = bindings_[ActionIndex(TKeyAction::Quit)];
    for (const bool withAlt : {true, false})
        for (const TBoundKey& bound : quit.Keys)
            if (!quit.Codes.empty() && bound.Alt == withAlt && (alt || !withAlt) &&
                Matches(bound, scancode, keycode))
                return ReportedCode(quit, VirtualKeyFromKey(scancode, keycode));
    // A plain binding still applies while Alt is held, but only when no Alt binding gave a code.
    std::uint8_t code = alt ? BoundCode(scancode, keycode, true, nullptr) : 0;
    if (!code)
        code = BoundCode(scancode, keycode, false, nullptr);
    if (!code) {
        const std::uint8_t own = VirtualKeyFromKey(scancode, keycode);
        code = reserved_[own] ? 0 : own;
    }
    return GenericModifierKey(code);
}

bool TSdlKeyBindings::TogglesFullscreen(int scancode, int keycode, bool alt) const
{
    // Alt is required only where the binding asks for it: by default Return needs it, while F11
    // switches with or without.
    for (const TBoundKey& bound : bindings_[ActionIndex(TKeyAction::ToggleFullscreen)].Keys)
        if ((alt || !bound.Alt) && Matches(bound, scancode, keycode))
            return true;
    return false;
}

std::uint8_t TSdlKeyBindings::ActionCode(TKeyAction action) const
{
    const auto& codes = bindings_[ActionIndex(action)].Codes;
    return codes.empty() ? 0 : codes.front();
}
