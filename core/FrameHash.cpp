/*
 * Folds a frame's bytes, eight at a time and then singly, into one 64-bit number printed as
 * fixed-width hex.
 */
#include "core/FrameHash.h"

#include <cstdio>
#include <cstring>

std::string FrameHash(std::span<const std::uint8_t> frame)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    std::size_t i = 0;
    for (; i + 8 <= frame.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, frame.data() + i, 8);
        h = (h ^ word) * 0x100000001b3ull;
    }
    for (; i < frame.size(); ++i)
        h = (h ^ frame[i]) * 0x100000001b3ull;
    // Sixteen digits and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}
