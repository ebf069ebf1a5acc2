// Canvases in these tests draw with the system's fonts, as the game does.
#include "platform/GlyphSource.h"
#include "platform/fonts/GlyphCache.h"

namespace {
const bool systemFonts = (UseGlyphSource(&TGlyphCache::Shared()), true);
}
