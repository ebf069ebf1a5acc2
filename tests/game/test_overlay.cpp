/*
 * Checks the status overlay by drawing it on a sky-filled 640x480 surface and reading the pixels
 * back. Two kinds of check are used: an exact comparison with a picture that the canvas draws from
 * the expected strings, and a coarser test of which text rows contain red. Keys come from a
 * callback, so a test decides which codes count as held without any input device. The last two
 * tests cover the canvas state around a call: it must be released afterwards, and a locked surface
 * makes the drawing throw.
 */
#include "core/Exception.h"
#include "core/Messages.h"
#include "game/Overlay.h"
#include "platform/Canvas.h"
#include "platform/DirectDrawSurface.h"

#include "pixels/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr TColor Sky = 10514263;
// Top row of each text line. With LineHeight 20 the bands touch without overlapping and cover y 10
// to 169; index 4 (y 90) is the key line.
constexpr int LineRows[] = {10, 30, 50, 70, 90, 110, 130, 150};
constexpr int LineHeight = 20;

using TLines = std::vector<std::pair<int, std::string>>;

std::unique_ptr<TDirectDrawSurface> SkySurface(const TPixelFormat& format = TPixelFormat::Rgb888())
{
    auto s = std::make_unique<TDirectDrawSurface>(640, 480, format);
    // MatchColor converts the colour to the surface's own format, so the same fill works at either
    // depth.
    s->Fill(s->MatchColor(Sky));
    return s;
}

std::uint32_t PixelAt(const TDirectDrawSurface& s, int x, int y)
{
    return pixeltest::GetPixel(s.View(), x, y);
}

std::vector<std::uint32_t> Pixels(const TDirectDrawSurface& s)
{
    std::vector<std::uint32_t> out;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            out.push_back(PixelAt(s, x, y));
    return out;
}

// The expected picture, drawn line by line with the canvas itself.
std::vector<std::uint32_t> Reference(const TLines& lines)
{
    auto s = SkySurface();
    TCanvas& c = s->Canvas();
    // A clear brush leaves the pixels between the glyph strokes untouched, so two texts on the
    // same row both stay visible.
    c.Brush.Style = bsClear;
    c.Font.Color = RGBColor(255, 0, 0);
    c.Font.Size = 13;
    for (const auto& [y, text] : lines)
        c.TextOut(10, y, text);
    // The canvas lets go of the surface before its pixels are read directly.
    c.Release();
    return Pixels(*s);
}

std::function<bool(int)> Held(std::set<int> codes)
{
    // The set is moved into the lambda, so the returned function owns its codes and can outlive
    // the argument.
    return [codes = std::move(codes)](int code) { return codes.count(code) > 0; };
}

// For each line's 20-row band, whether any red pixel lies in it; red outside every band fails.
std::vector<bool> RedBands(const TDirectDrawSurface& s)
{
    const std::uint32_t red = s.MatchColor(RGBColor(255, 0, 0));
    std::vector<bool> bands(std::size(LineRows), false);
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            const std::uint32_t p = PixelAt(s, x, y);
            // Comparison is exact: a pixel that is neither sky nor pure red, such as a blended
            // glyph edge, fails the check below.
            if (p == s.MatchColor(Sky))
                continue;
            EXPECT_EQ(p, red) << x << "," << y;
            bool inBand = false;
            for (std::size_t i = 0; i < std::size(LineRows); ++i)
                if (y >= LineRows[i] && y < LineRows[i] + LineHeight) {
                    bands[i] = true;
                    inBand = true;
                }
            EXPECT_TRUE(inBand) << "red outside the lines at " << x << "," << y;
            EXPECT_GE(x, 10) << y;
        }
    return bands;
}

// Chosen for their printed form: 270.5 shows as 270, 2.5 as 2, and -0.4 as 0 without a minus sign.
const TOverlayValues SomeValues{270.5, -200, -64, 1.5, 2.5, -0.4};

TEST(StatusOverlay, ShowsTheSevenLinesWithTheirValues)
{
    auto s = SkySurface();
    DrawStatusOverlay(s->Canvas(), SomeValues, Held({}), ',');
    EXPECT_EQ(Pixels(*s), Reference({{10, "PlayerX   : 270"},
                                     {30, "PlayerY   : -200"},
                                     {50, "Winkel    : -64"},
                                     {70, "Speed     : 1,5"},
                                     {110, "Engine.X  : 2"},
                                     {130, "Engine.Y  : 0"},
                                     {150, "Sin P.Angle: -1"}}));
}

TEST(StatusOverlay, RedLabelsOnTheirRowsAtEveryDepth)
{
    for (const TPixelFormat& format : {TPixelFormat::Rgb888(), TPixelFormat::Rgb565()}) {
        auto s = SkySurface(format);
        // One held key fills the row at y 90, so all eight bands must contain red.
        DrawStatusOverlay(s->Canvas(), SomeValues, Held({65}), '.');
        EXPECT_EQ(RedBands(*s), std::vector<bool>(8, true)) << format.BitCount;
    }
}

TEST(StatusOverlay, NoKeyHeldLeavesTheKeyLineEmpty)
{
    auto s = SkySurface();
    DrawStatusOverlay(s->Canvas(), SomeValues, Held({}), '.');
    const std::vector<bool> expected{true, true, true, true, false, true, true, true};
    EXPECT_EQ(RedBands(*s), expected);
}

TEST(StatusOverlay, HeldKeysAreDrawnOverEachOther)
{
    auto s = SkySurface();
    std::vector<int> asked;
    DrawStatusOverlay(
        s->Canvas(), SomeValues,
        [&](int code) {
            asked.push_back(code);
            return code == 37 || code == 38;
        },
        '.');
    // The callback is asked 255 times, starting at code 1 and ending at 255; code 0 is not the
    // first one asked.
    ASSERT_EQ(asked.size(), 255u);
    EXPECT_EQ(asked.front(), 1);
    EXPECT_EQ(asked.back(), 255);

    TLines lines{{10, "PlayerX   : 270"}, {30, "PlayerY   : -200"}, {50, "Winkel    : -64"},
                 {70, "Speed     : 1.5"}, {90, "Taste  : 37"},      {90, "Taste  : 38"},
                 {110, "Engine.X  : 2"},  {130, "Engine.Y  : 0"},   {150, "Sin P.Angle: -1"}};
    EXPECT_EQ(Pixels(*s), Reference(lines));
    lines.erase(lines.begin() + 4); // 38 alone differs: the 37 shows through
    EXPECT_NE(Pixels(*s), Reference(lines));
}

TEST(StatusOverlay, SetsItsOwnTextSettingsAndReleasesTheCanvas)
{
    auto fresh = SkySurface();
    DrawStatusOverlay(fresh->Canvas(), SomeValues, Held({}), '.');

    auto s = SkySurface();
    TCanvas& c = s->Canvas();
    // Blue, size 30 and a solid brush would each change the picture if the overlay inherited them.
    c.Font.Color = RGBColor(0, 0, 255);
    c.Font.Size = 30;
    c.Brush.Style = bsSolid;
    DrawStatusOverlay(c, SomeValues, Held({}), '.');
    EXPECT_EQ(Pixels(*s), Pixels(*fresh));
    EXPECT_FALSE(c.Holding());
    TPixelView view;
    ASSERT_TRUE(s->Lock(s->ClientRect(), view)); // the flip can copy the surface
    s->Unlock();
}

TEST(StatusOverlay, FailsWithoutADrawingContext)
{
    auto s = SkySurface();
    const auto before = Pixels(*s);
    TPixelView view;
    // Holding the lock while the overlay draws is what keeps the canvas from getting its context.
    ASSERT_TRUE(s->Lock(s->ClientRect(), view));
    EXPECT_THROW(
        {
            try {
                DrawStatusOverlay(s->Canvas(), SomeValues, Held({}), '.');
            } catch (const ECanvasError& e) {
                EXPECT_EQ(e.Message(), Msg::NoCanvas);
                // Rethrown so that EXPECT_THROW still sees the exception after its message has
                // been checked.
                throw;
            }
        },
        ECanvasError);
    s->Unlock();
    // The failed call must leave the picture as it was, with no partly drawn text.
    EXPECT_EQ(Pixels(*s), before);
}

} // namespace
