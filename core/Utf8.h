#pragma once

#include <cstddef>
#include <string_view>

// The next character of UTF-8 text at `at`, which moves past it. A byte that does not start a
// well-formed sequence (cut short, bad continuation, overlong, surrogate, beyond U+10FFFF) stands
// for itself as a Latin-1 character.
char32_t NextCodePoint(std::string_view text, std::size_t& at);
