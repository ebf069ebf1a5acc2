#pragma once

#include <cstdint>

// The Windows virtual-key code of a key, from its SDL scancode (position on a PC keyboard);
// 0 for keys that have none. The keypad keys give their keypad codes whatever Num Lock says.
// This table is the one source of truth for both key events and the keyboard state.
std::uint8_t VirtualKeyFromScancode(int scancode);
