/*
 * Decodes short byte strings one code point at a time, the position carried from call to call, and
 * checks which characters count as invisible. The two tests share no state.
 */
#include "core/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Utf8, DecodingTakesMalformedBytesAsLatin1)
{
    struct TCase {
        std::string Text;
        std::vector<char32_t> Expected;
    };
    // C3 A9 joins the low bits 3 and 0x29 into 0xE9. A malformed sequence gives one result per
    // byte, so C0 80 comes out as two characters, not as zero.
    const TCase cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC!", {0x20AC, '!'}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xC3}},                               // cut short
        {"\xC3(", {0xC3, '('}},                         // bad continuation
        {"\xC0\x80", {0xC0, 0x80}},                     // overlong
        {"\xED\xA0\x80", {0xED, 0xA0, 0x80}},           // surrogate
        {"\xF4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}}, // beyond U+10FFFF
        {"\xFF", {0xFF}},
    };
    for (const auto& c : cases) {
        std::vector<char32_t> got;
        // The loop ends only because each call moves the position forward, on malformed bytes too.
        for (std::size_t at = 0; at < c.Text.size();)
            got.push_back(NextCodePoint(c.Text, at));
        EXPECT_EQ(got, c.Expected) << c.Text;
    }
}

// Characters that show nothing and their visible neighbours, at the edges of the ranges.
TEST(Utf8, InvisibleCharacters)
{
    // 0x2000 and 0x200F are invisible while 0x1FFF and 0x2010 are not, which pins both ends of
    // that range.
    const char32_t invisible[] = {0x80,   0xA0,   0xAD,    0x2000,  0x200B, 0x200F,
                                  0x2028, 0x202F, 0x205F,  0x2060,  0x206F, 0x3000,
                                  0xFE0F, 0xFEFF, 0x1D173, 0xE0001, 0xE0FFF};
    const char32_t visible[] = {'~',    0xA1,    0xAC,    0xAE,    0x1FFF,  0x2010,
                                0x2027, 0x2030,  0x205E,  0x2070,  0x3001,  0xFDFF,
                                0xFF00, 0x1D172, 0x1D17B, 0xDFFFF, 0xE1000, 0x1F600};
    for (const char32_t c : invisible)
        EXPECT_TRUE(IsInvisibleCharacter(c)) << std::hex << static_cast<unsigned>(c);
    for (const char32_t c : visible)
        EXPECT_FALSE(IsInvisibleCharacter(c)) << std::hex << static_cast<unsigned>(c);
}

} // namespace
