#pragma once

#include <cstdint>
#include <string_view>

// The Windows virtual-key code of a key, from its SDL scancode (position on a PC keyboard);
// 0 for keys that have none. The keypad keys give their keypad codes whatever Num Lock says.
// This table is the one source of truth for both key events and the keyboard state.
std::uint8_t VirtualKeyFromScancode(int scancode);

// The virtual-key code of a key from its place and its label: letters go by the keyboard
// layout's keycode (on a German keyboard the key labelled Z gives 'Z' where a US one has Y),
// every other key by its place, as VirtualKeyFromScancode says. A letter place whose layout puts
// punctuation there gives that punctuation's code; one with a non-Latin letter keeps its place.
std::uint8_t VirtualKeyFromKey(int scancode, int keycode);

// The keycode SDL gives the key of that name ("Left", "Keypad 4", "Z", "PageDown", "-"; case
// does not matter), 0 for a name SDL does not know and for a single character no keyboard has
// (an emoji, an invisible character).
std::int32_t KeyFromName(std::string_view name);
