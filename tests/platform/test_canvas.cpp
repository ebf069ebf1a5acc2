/*
 * Draws text through canvases onto in-memory surfaces and compares the stored pixels, after
 * checking what the drawing rests on: point sizes, face lookup, cached strikes and UTF-8 decoding.
 * The drawing tests mostly share one path: prepare a known background, set font and brush, call
 * TextOut, release the canvas, then compare with a snapshot or a second surface. The order
 * matters, because the first TextOut takes hold of the surface and Lock fails until Release, while
 * a surface that is already locked makes TextOut throw. Colours are compared as pixel values from
 * MatchColor, so the same checks serve direct-colour and palette formats.
 */
#include "platform/Canvas.h"
#include "platform/DirectDrawSurface.h"
#include "platform/Exception.h"
#include "platform/FontLocator.h"
#include "platform/GlyphCache.h"
#include "platform/Messages.h"

#include "platform/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr TColor Sky = 10514263;
constexpr TColor Red = RGBColor(255, 0, 0);
const char* const WineSansSerif = "/usr/share/wine/fonts/ms_sans_serif.ttf";

// Returns the raw pixel value in the surface's own format, not a colour. It reads through View and
// takes no Lock, so it can also be used while a canvas still holds the surface.
std::uint32_t PixelAt(const TDirectDrawSurface& s, int x, int y)
{
    return pixeltest::GetPixel(s.View(), x, y);
}

// Copies the surface row by row, so pixel (x, y) sits at y * Width + x: on a surface 240 wide,
// (10, 20) is element 4810. Tests that index a snapshot rely on this order.
std::vector<std::uint32_t> Pixels(const TDirectDrawSurface& s)
{
    std::vector<std::uint32_t> out;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            out.push_back(PixelAt(s, x, y));
    return out;
}

// A picture that differs from pixel to pixel, so a pixel the text must not touch shows it.
void PaintPicture(TDirectDrawSurface& s)
{
    // Bits 16 to 23 stay at or below 0x7F and the low byte is 0x40 throughout, so no source value
    // equals the full red 0xFF0000 of the text. A red pixel found later must then come from a
    // glyph.
    std::vector<std::uint32_t> rgb;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            rgb.push_back(
                static_cast<std::uint32_t>(((x * 7) & 0x7F) << 16 | ((y * 5) & 0xFF) << 8 | 0x40));
    s.WriteRGB(0, 0, s.Width(), s.Height(), rgb.data());
}

// An 8-bit surface gets a palette first, since its pixels mean nothing without one. The other
// formats are returned as created, with no background painted.
std::unique_ptr<TDirectDrawSurface> MakeSurface(const TPixelFormat& format, int w, int h)
{
    auto s = std::make_unique<TDirectDrawSurface>(w, h, format);
    if (format.BitCount == 8) {
        for (int i = 0; i < 256; ++i)
            s->SetPaletteEntry(i, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2),
                               64);
        // Replaces the ramp's last entry with pure red, so the text colour has an exact match. The
        // ramp alone has 64 in blue throughout and could only offer something near it.
        s->SetPaletteEntry(255, 255, 0, 0);
    }
    return s;
}

// Text with a clear brush leaves the background between the glyphs alone. Size 13 is in points and
// comes out as 17 pixels, the height the font tests ask for.
void SetOverlayFont(TCanvas& c)
{
    c.Brush.Style = bsClear;
    c.Font.Color = Red;
    c.Font.Size = 13;
}

TEST(Canvas, PointSizeToPixelHeightAt96Dpi)
{
    // Pixels are points * 96 / 72, rounded: 13 gives 17.33, so 17, and 8 gives 10.67, so 11. The
    // sign is dropped, zero still yields one pixel, and huge sizes stop at 1000. INT_MIN is listed
    // because its absolute value does not fit an int.
    const std::pair<int, int> cases[] = {{13, 17}, {8, 11},   {10, 13},        {12, 16},
                                         {0, 1},   {-13, 17}, {INT_MAX, 1000}, {INT_MIN, 1000}};
    for (const auto& [points, pixels] : cases)
        EXPECT_EQ(TCanvas::PixelHeightOf(points), pixels) << points;
}

// The file is looked for first, so a missing package is reported as that and not as a wrong face.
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
    const auto strike = TGlyphStrike::Load(*face, 17);
    ASSERT_TRUE(strike);
    EXPECT_EQ(strike->Height(), 20);
    EXPECT_EQ(strike->Ascent(), 16);
}

// An unknown family still yields a usable face whose strike loads. Exact set to false is how the
// caller learns that it is a substitute.
TEST(FontLocator, UnknownFamilyFallsBackToASansFace)
{
    const auto face = LocateFontFace("Volantis No Such Face");
    ASSERT_TRUE(face) << "no font installed at all";
    EXPECT_FALSE(face->Exact);
    EXPECT_TRUE(std::filesystem::exists(face->File));
    EXPECT_TRUE(TGlyphStrike::Load(*face, 17));
}

TEST(GlyphCache, StrikesAreSharedByFamilyAndSize)
{
    TGlyphCache cache;
    const auto a = cache.Strike("MS Sans Serif", 17);
    ASSERT_TRUE(a);
    // The family name is matched without regard to case, and a repeated request returns the very
    // same strike, not an equal copy.
    EXPECT_EQ(cache.Strike("ms sans serif", 17), a);
    const auto b = cache.Strike("MS Sans Serif", 40);
    ASSERT_TRUE(b);
    EXPECT_NE(b, a);
    EXPECT_GE(b->Height(), a->Height());
    // Many sizes stay bounded and the strikes handed out stay valid.
    for (int px = 1; px < 60; ++px)
        cache.Strike("MS Sans Serif", px);
    // Strike a is used here after requests for 59 sizes, so whatever the cache lets go of must
    // stay alive for those who still hold it.
    EXPECT_GT(a->Glyph('P').Runs.size(), 0u);
}

TEST(GlyphCache, Utf8Decoding)
{
    struct TCase {
        std::string Text;
        std::vector<char32_t> Expected;
    };
    // A byte that starts no valid sequence decodes to its own value, and decoding resumes at the
    // next byte. So the overlong pair C0 80 gives two code points, and in C3 followed by a bracket
    // the bracket is kept.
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
        // The loop has no step of its own: NextCodePoint moves the position, and it must advance
        // at least one byte even on bad input or the loop would never end.
        for (std::size_t at = 0; at < c.Text.size();)
            got.push_back(NextCodePoint(c.Text, at));
        EXPECT_EQ(got, c.Expected) << c.Text;
    }
}

class CanvasDepth : public ::testing::TestWithParam<TPixelFormat> {};

TEST_P(CanvasDepth, RedTextOnItsRowsWithThePictureKeptAround)
{
    auto s = MakeSurface(GetParam(), 240, 60);
    PaintPicture(*s);
    const auto before = Pixels(*s);
    TCanvas& c = s->Canvas();
    SetOverlayFont(c);
    const std::string text = "PlayerX   : 270";
    c.TextOut(10, 20, text);
    c.Release();
    const int w = c.TextWidth(text), h = c.TextHeight(text);
    ASSERT_GT(w, 0);
    ASSERT_GE(h, 17);

    const std::uint32_t red = s->MatchColor(Red);
    if (GetParam().BitCount > 8) {
        // Full red fills its channel and leaves the others at zero, so it survives the reduced
        // depths: in 5-6-5 it becomes 0xF800 and converts back to 255, 0, 0.
        EXPECT_EQ(s->PixelToColor(red), Red);
    }
    int redCount = 0, keptInBox = 0;
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) {
            const std::uint32_t p = PixelAt(*s, x, y);
            const std::uint32_t old = before[static_cast<std::size_t>(y) * s->Width() + x];
            const bool inBox = x >= 10 && x < 10 + w && y >= 20 && y < 20 + h;
            if (p != old) {
                // Each changed pixel must be exactly the text colour, which rules out blended
                // glyph edges, and must lie in the box given by TextWidth and TextHeight.
                ASSERT_EQ(p, red) << x << "," << y;
                ASSERT_TRUE(inBox) << x << "," << y;
                ++redCount;
            } else if (inBox) {
                ++keptInBox;
            }
        }
    EXPECT_GT(redCount, 100);
    EXPECT_GT(keptInBox, redCount); // bsClear: the picture shows between the glyphs
}

TEST_P(CanvasDepth, SolidBrushFillsTheTextCell)
{
    auto s = MakeSurface(GetParam(), 120, 50);
    PaintPicture(*s);
    const auto before = Pixels(*s);
    TCanvas& c = s->Canvas();
    SetOverlayFont(c);
    c.Brush.Style = bsSolid;
    c.Brush.Color = RGBColor(0, 0, 255);
    c.TextOut(5, 8, "Taste");
    c.Release();
    const int w = c.TextWidth("Taste"), h = c.TextHeight("Taste");
    // The palette has no pure blue, so at 8 bits the brush lands on the nearest entry, 0, which is
    // (0, 0, 64). Comparing with MatchColor's result keeps the check valid there.
    const std::uint32_t red = s->MatchColor(Red), blue = s->MatchColor(c.Brush.Color);
    int blueCount = 0;
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) {
            const std::uint32_t p = PixelAt(*s, x, y);
            if (x >= 5 && x < 5 + w && y >= 8 && y < 8 + h) {
                ASSERT_TRUE(p == red || p == blue) << x << "," << y;
                blueCount += p == blue;
            } else {
                ASSERT_EQ(p, before[static_cast<std::size_t>(y) * s->Width() + x]) << x << "," << y;
            }
        }
    EXPECT_GT(blueCount, 0);
}

TEST_P(CanvasDepth, ClippedTextMatchesTheVisiblePartOfUnclippedText)
{
    // Reference: the text whole, at (40, 30) on a large surface.
    auto big = MakeSurface(GetParam(), 600, 100);
    big->Fill(big->MatchColor(Sky));
    const std::string text = "Sin P.Angle: -1.83697019872103E-16 jg";
    SetOverlayFont(big->Canvas());
    big->Canvas().TextOut(40, 30, text);
    big->Canvas().Release();
    const int w = big->Canvas().TextWidth(text);
    // The reference must show the whole text with room to spare, or it would be clipped itself and
    // prove nothing.
    ASSERT_LT(40 + w + 10, big->Width());
    // Gives the sky colour for places outside the large surface, because the shifted coordinates
    // can leave it: with shift (150, 8), small pixel (0, 0) maps to (-110, 22).
    const auto reference = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < big->Width() && y < big->Height() ? PixelAt(*big, x, y)
                                                                         : big->MatchColor(Sky);
    };

    // The same text pushed over every edge of a small surface.
    const std::pair<int, int> shifts[] = {{-25, -9}, {-3, 12}, {60, -15}, {150, 8}, {-w + 5, 0}};
    for (const auto& [dx, dy] : shifts) {
        auto small = MakeSurface(GetParam(), 180, 24);
        small->Fill(small->MatchColor(Sky));
        SetOverlayFont(small->Canvas());
        small->Canvas().TextOut(dx, dy, text);
        small->Canvas().Release();
        int shown = 0;
        for (int y = 0; y < small->Height(); ++y)
            for (int x = 0; x < small->Width(); ++x) {
                // Moves a small-surface pixel to its place in the reference: with shift (-25, -9),
                // pixel (0, 0) is compared with (65, 39).
                ASSERT_EQ(PixelAt(*small, x, y), reference(x - dx + 40, y - dy + 30))
                    << "shift " << dx << "," << dy << " at " << x << "," << y;
                shown += PixelAt(*small, x, y) == small->MatchColor(Red);
            }
        // Some red must remain visible for each shift, otherwise the comparison would only match
        // sky with sky. The last shift leaves just the text's final five columns on the surface.
        EXPECT_GT(shown, 0) << "shift " << dx << "," << dy;
    }

    // Far away and at the ends of the coordinate range nothing is drawn.
    auto small = MakeSurface(GetParam(), 50, 20);
    small->Fill(small->MatchColor(Sky));
    const auto blank = Pixels(*small);
    SetOverlayFont(small->Canvas());
    // Besides the extremes, where adding a width to the position could overflow, the list holds
    // exact edges: at -w the text ends just left of column 0, and 50 and 20 are the first column
    // and row past the surface.
    const std::pair<int, int> far[] = {{INT_MAX, 0}, {INT_MIN, 0},       {0, INT_MAX},
                                       {0, INT_MIN}, {INT_MAX, INT_MAX}, {-w, 0},
                                       {50, 0},      {0, -40},           {0, 20}};
    for (const auto& [x, y] : far)
        small->Canvas().TextOut(x, y, text);
    small->Canvas().Release();
    EXPECT_EQ(Pixels(*small), blank);
}

INSTANTIATE_TEST_SUITE_P(Depths, CanvasDepth,
                         ::testing::Values(TPixelFormat::Rgb888(), TPixelFormat::Rgb24(),
                                           TPixelFormat::Rgb565(), TPixelFormat::Rgb555(),
                                           TPixelFormat::Indexed8()),
                         [](const auto& info) {
                             // Test names have to be unique within the suite, so the index is
                             // included in case two formats share a bit count.
                             return "Bits" + std::to_string(info.index) + "_" +
                                    std::to_string(info.param.BitCount);
                         });

TEST(Canvas, GlyphsFollowEachOtherByTheirAdvance)
{
    auto whole = MakeSurface(TPixelFormat::Rgb888(), 200, 30);
    auto pieces = MakeSurface(TPixelFormat::Rgb888(), 200, 30);
    whole->Fill(0);
    pieces->Fill(0);
    SetOverlayFont(whole->Canvas());
    SetOverlayFont(pieces->Canvas());
    whole->Canvas().TextOut(3, 4, "Engine.X  : -1");
    // Each piece starts where the advance of the one before ended, trailing spaces included. The
    // pixels can only equal the single call's if TextOut places glyphs by the same advances that
    // TextWidth adds up.
    int x = 3;
    for (const char* piece : {"Engine", ".X  ", ": ", "-1"}) {
        pieces->Canvas().TextOut(x, 4, piece);
        x += pieces->Canvas().TextWidth(piece);
    }
    EXPECT_EQ(x - 3, whole->Canvas().TextWidth("Engine.X  : -1"));
    EXPECT_EQ(Pixels(*whole), Pixels(*pieces));
}

TEST(Canvas, HoldsTheSurfaceFromTheFirstTextToRelease)
{
    TDirectDrawSurface s(64, 32, TPixelFormat::Rgb565());
    TCanvas& c = s.Canvas();
    TPixelView view;
    EXPECT_FALSE(c.Holding());
    c.TextOut(0, 0, "1");
    EXPECT_TRUE(c.Holding());
    EXPECT_FALSE(s.Lock(s.ClientRect(), view));
    c.TextOut(0, 10, "2"); // same context, still held
    EXPECT_FALSE(s.Lock(s.ClientRect(), view));
    c.Release();
    EXPECT_FALSE(c.Holding());
    ASSERT_TRUE(s.Lock(s.ClientRect(), view));
    s.Unlock();
    c.Release(); // twice is harmless
    EXPECT_FALSE(c.Holding());
}

TEST(Canvas, LockedSurfaceGivesNoDrawingContext)
{
    TDirectDrawSurface s(64, 32, TPixelFormat::Rgb888());
    s.Fill(0);
    TPixelView view;
    ASSERT_TRUE(s.Lock(s.ClientRect(), view));
    TCanvas& c = s.Canvas();
    SetOverlayFont(c);
    try {
        c.TextOut(0, 0, "PlayerX");
        FAIL() << "no error";
    } catch (const ECanvasError& e) {
        EXPECT_EQ(e.Message(), Msg::NoCanvas);
    }
    // The failed TextOut must not leave the canvas marked as holding a surface it never got.
    EXPECT_FALSE(c.Holding());
    s.Unlock();
    EXPECT_EQ(Pixels(s), std::vector<std::uint32_t>(64 * 32, 0));
    c.TextOut(0, 0, "PlayerX"); // works once the lock is gone
    EXPECT_TRUE(c.Holding());
    c.Release();
}

TEST(Canvas, WithoutAnyFontNothingIsDrawn)
{
    const auto scratch = std::filesystem::temp_directory_path() / "volantis-canvas-not-a-font.ttf";
    {
        std::ofstream out(scratch, std::ios::binary);
        const char garbage[] = "\x00\x01\x00\x00\x00\x10garbage that only starts like a font";
        // The array begins with a zero byte, so its length comes from sizeof; a string length
        // would be 0 and leave the file empty.
        out.write(garbage, sizeof garbage);
    }
    // Builds a face record that claims to be scalable or to have three fixed strikes, whatever the
    // file really holds, so both kinds of loading meet the bad file.
    const auto fileFace = [](const std::string& file, bool scalable) {
        TFontFace face;
        face.File = file;
        face.Scalable = scalable;
        face.StrikeCount = scalable ? 0 : 3;
        return std::optional<TFontFace>(face);
    };
    const std::optional<TFontFace> faces[] = {
        std::nullopt,
        fileFace("/nonexistent/volantis/font.ttf", true),
        fileFace(scratch.string(), true),
        fileFace(scratch.string(), false),
    };
    for (const auto& face : faces) {
        // The lookup function is replaced by one that returns the prepared face for any family, so
        // the result does not depend on installed fonts. A fresh cache for each face keeps an
        // earlier result from being reused.
        TGlyphCache cache([&](std::string_view) { return face; });
        TDirectDrawSurface s(80, 30, TPixelFormat::Rgb888());
        s.Fill(0x123456);
        const auto before = Pixels(s);
        TCanvas c(s, cache);
        SetOverlayFont(c);
        // A solid brush would reveal a filled cell, so unchanged pixels show that text of zero
        // width paints no background either.
        c.Brush.Style = bsSolid;
        EXPECT_NO_THROW(c.TextOut(2, 2, "PlayerX   : 1"));
        // The surface is held even though nothing could be drawn, so Release is needed here just
        // as after visible text.
        EXPECT_TRUE(c.Holding());
        EXPECT_EQ(c.TextWidth("PlayerX"), 0);
        EXPECT_EQ(Pixels(s), before);
        c.Release();
    }
    std::filesystem::remove(scratch);
}

TEST(Canvas, CharactersBeyondLatin1AreDrawnOnDemand)
{
    TDirectDrawSurface s(120, 30, TPixelFormat::Rgb888());
    s.Fill(0);
    TCanvas& c = s.Canvas();
    SetOverlayFont(c);
    c.Font.Name = "DejaVu Sans";
    const std::string text = "\xD0\x96\xE2\x82\xAC"; // Cyrillic Zhe, euro sign
    c.TextOut(0, 0, text);
    // The second call meets characters that were already requested, so both the first use and the
    // repeated use of a glyph are exercised within one hold.
    c.TextOut(0, 0, text);
    c.Release();
    EXPECT_GT(c.TextWidth(text), 0);
    EXPECT_NE(Pixels(s), std::vector<std::uint32_t>(120 * 30, 0));
}

} // namespace
