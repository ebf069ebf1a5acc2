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
        for (std::size_t at = 0; at < c.Text.size();)
            got.push_back(NextCodePoint(c.Text, at));
        EXPECT_EQ(got, c.Expected) << c.Text;
    }
}

} // namespace
