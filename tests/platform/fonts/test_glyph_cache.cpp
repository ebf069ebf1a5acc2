// Finding faces by family name and rasterising them: the font backend behind every canvas.
#include "platform/ProgramFolder.h"
#include "platform/fonts/FontLocator.h"
#include "platform/fonts/FontStrike.h"
#include "platform/fonts/GlyphCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

#ifdef _WIN32
// Windows has no fontconfig: the face ships beside the exe (the build copies it there).
const std::string WineSansSerif = ProgramFolder() + "/ms_sans_serif.ttf";
#else
const std::string WineSansSerif = "/usr/share/wine/fonts/ms_sans_serif.ttf";
#endif

TEST(FontLocator, FindsTheWineSansSerifFace)
{
    // The face the overlay asks for; scripts/install-deps.sh installs it (fonts-wine).
    ASSERT_TRUE(std::filesystem::exists(WineSansSerif))
        << WineSansSerif << " missing: fonts-wine is not installed";
    const auto face = LocateFontFace("MS Sans Serif");
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->Exact);
    EXPECT_EQ(face->File, WineSansSerif);
    EXPECT_EQ(face->Family, "MS Sans Serif");
    EXPECT_FALSE(face->Scalable);
    EXPECT_EQ(face->StrikeCount, 3);
    // 17 pixels asked for: the strike with a 16-pixel character height, a 20-pixel cell.
    const auto strike = TFontStrike::Load(*face, 17);
    ASSERT_TRUE(strike);
    EXPECT_EQ(strike->Height(), 20);
    EXPECT_EQ(strike->Ascent(), 16);
}

TEST(FontLocator, UnknownFamilyFallsBackToASansFace)
{
    const auto face = LocateFontFace("Volantis No Such Face");
    ASSERT_TRUE(face) << "no font installed at all";
    EXPECT_FALSE(face->Exact);
    EXPECT_TRUE(std::filesystem::exists(face->File));
    EXPECT_TRUE(TFontStrike::Load(*face, 17));
}

TEST(GlyphCache, StrikesAreSharedByFamilyAndSize)
{
    TGlyphCache cache;
    const auto a = cache.Strike("MS Sans Serif", 17);
    ASSERT_TRUE(a);
    EXPECT_EQ(cache.Strike("ms sans serif", 17), a);
    const auto b = cache.Strike("MS Sans Serif", 40);
    ASSERT_TRUE(b);
    EXPECT_NE(b, a);
    EXPECT_GE(b->Height(), a->Height());
    // Many sizes stay bounded and the strikes handed out stay valid.
    for (int px = 1; px < 60; ++px)
        cache.Strike("MS Sans Serif", px);
    EXPECT_GT(a->Glyph('P').Runs.size(), 0u);
}

} // namespace
