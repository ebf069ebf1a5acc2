/*
 * Sums glyph advances into a text's width and keeps the program-wide default glyph source in an
 * atomic pointer, without owning it.
 */
#include "platform/GlyphSource.h"

#include "core/Utf8.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<TGlyphSource*> defaultSource{nullptr};
}

int TGlyphStrike::TextWidth(std::string_view utf8) const
{
    long long width = 0;
    for (std::size_t at = 0; at < utf8.size();)
        width += Glyph(NextCodePoint(utf8, at)).Advance;
    // Summed in 64 bits and capped, so a very long text cannot wrap to a negative width.
    return static_cast<int>(std::min<long long>(width, 0x7FFFFFFF));
}

TGlyphSource* DefaultGlyphSource()
{
    return defaultSource.load();
}

void UseGlyphSource(TGlyphSource* source)
{
    defaultSource.store(source);
}
