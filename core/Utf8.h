#pragma once

#include <cstddef>
#include <string_view>

// The next character of UTF-8 text at `at`, which moves past it. A byte that does not start a
// well-formed sequence (cut short, bad continuation, overlong, surrogate, beyond U+10FFFF) stands
// for itself as a Latin-1 character.
char32_t NextCodePoint(std::string_view text, std::size_t& at);

// A character that shows nothing where it stands: C1 controls, spaces other than U+0020,
// zero-width and direction marks, fillers, variation selectors and tags. Text shown to a player
// writes these as <U+XXXX>.
bool IsInvisibleCharacter(char32_t c);

// The text without the UTF-8 byte-order mark at its start, where it has one (editors on Windows
// write one).
std::string_view WithoutByteOrderMark(std::string_view text);
