/*
 * Decodes UTF-8 one character at a time, without an error result, and tests characters against a
 * fixed table. A caller loops while its position is below the text's size, which NextCodePoint
 * needs; each call advances one to four bytes.
 */
#include "core/Utf8.h"

char32_t NextCodePoint(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t ch = 0, minimum = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, ch = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, ch = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, ch = lead & 0x07, minimum = 0x10000;
    }
    // Length is still 0 for a stray continuation byte or a lead from 0xF8 up.
    if (length == 0 || text.size() - at < static_cast<std::size_t>(length)) {
        ++at;
        return lead;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) {
            // Only the lead is consumed, so the byte that broke the sequence is decoded afresh: E2
            // 41 42 gives U+00E2, then A and B.
            ++at;
            return lead;
        }
        ch = (ch << 6) | (next & 0x3F);
    }
    // C0 80 decodes to 0, below its minimum 0x80, so it is refused as overlong.
    if (ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        ++at;
        return lead;
    }
    at += length;
    return ch;
}

bool IsInvisibleCharacter(char32_t c)
{
    struct TRange {
        char32_t First, Last;
    };
    // Both ends are inclusive; malformed bytes 80 to A0, returned as themselves, match the first
    // range.
    static constexpr TRange Ranges[] = {
        {0x80, 0xA0},     {0xAD, 0xAD},       {0x34F, 0x34F},     {0x61C, 0x61C},
        {0x115F, 0x1160}, {0x1680, 0x1680},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
        {0x2000, 0x200F}, {0x2028, 0x202F},   {0x205F, 0x206F},   {0x3000, 0x3000},
        {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
        {0xFFF0, 0xFFF8}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const TRange& r : Ranges)
        if (c >= r.First && c <= r.Last)
            return true;
    return false;
}

std::string_view WithoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    return text.starts_with(mark) ? text.substr(mark.size()) : text;
}
