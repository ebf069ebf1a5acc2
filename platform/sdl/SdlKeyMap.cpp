/*
 * Turns SDL keys into Windows virtual-key codes and key names into SDL keycodes. A table built at
 * compile time maps scancodes to codes. VirtualKeyFromKey looks at the layout's keycode first and
 * falls back to that table through VirtualKeyFromScancode. KeyFromName filters out names that
 * cannot belong to a key before it asks SDL.
 */
#include "platform/sdl/SdlKeyMap.h"

#include "core/Utf8.h"

#include <SDL.h>

#include <array>
#include <string>

namespace {
constexpr std::array<std::uint8_t, SDL_NUM_SCANCODES> BuildTable()
{
    // Zeroed first, so every scancode not assigned below reads as 0, the answer for "no code".
    std::array<std::uint8_t, SDL_NUM_SCANCODES> t{};
    for (int i = 0; i < 26; ++i)
        t[SDL_SCANCODE_A + i] = static_cast<std::uint8_t>('A' + i);
    for (int i = 0; i < 9; ++i)
        t[SDL_SCANCODE_1 + i] = static_cast<std::uint8_t>('1' + i);
    // SDL numbers the digit row 1 to 9 and then 0, so 0 cannot join the loop, where it would come
    // before 1.
    t[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 12; ++i)
        t[SDL_SCANCODE_F1 + i] = static_cast<std::uint8_t>(0x70 + i); // F1..F12
    // The codes run on from F12 (0x70 + 11 = 0x7B), but SDL's scancodes for F13 onwards do not
    // follow F12, hence a second loop.
    for (int i = 0; i < 12; ++i)
        t[SDL_SCANCODE_F13 + i] = static_cast<std::uint8_t>(0x7C + i); // F13..F24
    t[SDL_SCANCODE_RETURN] = 0x0D;
    t[SDL_SCANCODE_ESCAPE] = 0x1B;
    t[SDL_SCANCODE_BACKSPACE] = 0x08;
    t[SDL_SCANCODE_TAB] = 0x09;
    t[SDL_SCANCODE_SPACE] = 0x20;
    t[SDL_SCANCODE_MINUS] = 0xBD;
    t[SDL_SCANCODE_EQUALS] = 0xBB;
    t[SDL_SCANCODE_LEFTBRACKET] = 0xDB;
    t[SDL_SCANCODE_RIGHTBRACKET] = 0xDD;
    t[SDL_SCANCODE_BACKSLASH] = 0xDC;
    t[SDL_SCANCODE_NONUSHASH] = 0xDC;
    t[SDL_SCANCODE_SEMICOLON] = 0xBA;
    t[SDL_SCANCODE_APOSTROPHE] = 0xDE;
    t[SDL_SCANCODE_GRAVE] = 0xC0;
    t[SDL_SCANCODE_COMMA] = 0xBC;
    t[SDL_SCANCODE_PERIOD] = 0xBE;
    t[SDL_SCANCODE_SLASH] = 0xBF;
    t[SDL_SCANCODE_NONUSBACKSLASH] = 0xE2;
    t[SDL_SCANCODE_CAPSLOCK] = 0x14;
    t[SDL_SCANCODE_PRINTSCREEN] = 0x2C;
    t[SDL_SCANCODE_SCROLLLOCK] = 0x91;
    t[SDL_SCANCODE_PAUSE] = 0x13;
    t[SDL_SCANCODE_INSERT] = 0x2D;
    t[SDL_SCANCODE_HOME] = 0x24;
    t[SDL_SCANCODE_PAGEUP] = 0x21;
    t[SDL_SCANCODE_DELETE] = 0x2E;
    t[SDL_SCANCODE_END] = 0x23;
    t[SDL_SCANCODE_PAGEDOWN] = 0x22;
    t[SDL_SCANCODE_RIGHT] = 0x27;
    t[SDL_SCANCODE_LEFT] = 0x25;
    t[SDL_SCANCODE_DOWN] = 0x28;
    t[SDL_SCANCODE_UP] = 0x26;
    t[SDL_SCANCODE_NUMLOCKCLEAR] = 0x90;
    t[SDL_SCANCODE_KP_DIVIDE] = 0x6F;
    t[SDL_SCANCODE_KP_MULTIPLY] = 0x6A;
    t[SDL_SCANCODE_KP_MINUS] = 0x6D;
    t[SDL_SCANCODE_KP_PLUS] = 0x6B;
    t[SDL_SCANCODE_KP_ENTER] = 0x0D;
    for (int i = 0; i < 9; ++i)
        t[SDL_SCANCODE_KP_1 + i] = static_cast<std::uint8_t>(0x61 + i); // keypad 1..9
    t[SDL_SCANCODE_KP_0] = 0x60;
    t[SDL_SCANCODE_KP_PERIOD] = 0x6E;
    t[SDL_SCANCODE_KP_DECIMAL] = 0x6E;
    t[SDL_SCANCODE_APPLICATION] = 0x5D;
    // Left and right stay distinct here, 0xA2 against 0xA3 for Ctrl; a caller wanting the generic
    // key must merge them.
    t[SDL_SCANCODE_LCTRL] = 0xA2;
    t[SDL_SCANCODE_LSHIFT] = 0xA0;
    t[SDL_SCANCODE_LALT] = 0xA4;
    t[SDL_SCANCODE_LGUI] = 0x5B;
    t[SDL_SCANCODE_RCTRL] = 0xA3;
    t[SDL_SCANCODE_RSHIFT] = 0xA1;
    t[SDL_SCANCODE_RALT] = 0xA5;
    t[SDL_SCANCODE_RGUI] = 0x5C;
    return t;
}

constexpr auto kTable = BuildTable();
} // namespace

std::uint8_t VirtualKeyFromKey(int scancode, int keycode)
{
    if (keycode >= 'a' && keycode <= 'z')
        return static_cast<std::uint8_t>('A' + (keycode - 'a'));
    // Only letter places are looked at: on a French layout the M place types ',' and gives 0xBC,
    // while '-' on the German slash place still gives 0xBF by position.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        switch (keycode) {
        case ',':
            return 0xBC;
        case '.':
            return 0xBE;
        case ';':
            return 0xBA;
        case '-':
            return 0xBD;
        case '=':
            return 0xBB;
        case '/':
            return 0xBF;
        case '\'':
            return 0xDE;
        default:
            break;
        }
    }
    return VirtualKeyFromScancode(scancode);
}

std::uint8_t VirtualKeyFromScancode(int scancode)
{
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return kTable[static_cast<std::size_t>(scancode)];
}

namespace {
// SDL takes any single character for the key of that character. Keyboard layouts put only
// visible characters of the basic plane on keys: an emoji, a private-use or invisible character
// names none.
bool NoKeyHasIt(std::string_view name)
{
    std::size_t at = 0;
    const char32_t c = NextCodePoint(name, at);
    // Decoding moved `at` past the first character: for "Left" it is 1 of 4, so the name passes.
    if (at != name.size())
        return false; // more than one character: SDL's own names decide
    return c > 0xFFFF || IsInvisibleCharacter(c) || (c >= 0xE000 && c <= 0xF8FF) ||
           (c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xFFFD;
}
} // namespace

std::int32_t KeyFromName(std::string_view name)
{
    // An embedded NUL would cut the C string short, so "A\0B" would be looked up as "A". The empty
    // test comes first, so NoKeyHasIt always has something to decode.
    if (name.empty() || name.find('\0') != std::string_view::npos || NoKeyHasIt(name))
        return 0;
    // The copy supplies the terminating NUL that a string_view does not promise.
    return SDL_GetKeyFromName(std::string(name).c_str());
}
