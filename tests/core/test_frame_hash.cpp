// The frame fingerprint the replays write per tick and the browser build compares: FNV-1a over
// little-endian 64-bit words, then the tail bytes one by one, as 16 hex digits.
#include "core/FrameHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {
std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}
} // namespace

TEST(FrameHash, KnownValues)
{
    struct Case {
        std::vector<std::uint8_t> Frame;
        std::string Hash;
    };
    const Case cases[] = {
        {{}, "cbf29ce484222325"}, // the offset basis, with its leading digits
        // Shorter than a word: byte by byte, the published FNV-1a values.
        {Bytes("a"), "af63dc4c8601ec8c"},
        {Bytes("foobar"), "85944171f73967e8"},
        // A word is one step: 'a' and seven zeros, low byte first, hash as 'a' alone.
        {Bytes(std::string_view("a\0\0\0\0\0\0\0", 8)), "af63dc4c8601ec8c"},
        {std::vector<std::uint8_t>(8, 0), "af63bd4c8601b7df"},
        // A word and a tail byte: two steps.
        {std::vector<std::uint8_t>(9, 0), "08328807b4eb6fed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameHash(c.Frame), c.Hash) << c.Frame.size() << " bytes";
}

TEST(FrameHash, EveryByteCounts)
{
    std::vector<std::uint8_t> frame(21);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i * 37);
    const std::string whole = FrameHash(frame);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        std::vector<std::uint8_t> changed = frame;
        changed[i] ^= 1;
        EXPECT_NE(FrameHash(changed), whole) << "byte " << i;
    }
}
