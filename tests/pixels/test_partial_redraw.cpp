// A scaled picture brought up to date by redrawing only the rows a new frame changed: which rows
// those are, and that redrawing them leaves exactly the picture a whole redraw gives.
#include "pixels/PixelLoops.h"
#include "pixels/PixelTestSupport.h"
#include "pixels/ScaledPicture.h"
#include "pixels/ShownFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {
using TBand = TShownFrame::TBand;
using pixeltest::TGuardedSurface;

// Depths other than 16 and 24 fall through to the 32-bit format.
TPixelFormat FormatOf(int bits)
{
    return bits == 16   ? TPixelFormat::Rgb565()
           : bits == 24 ? TPixelFormat::Rgb24()
                        : TPixelFormat::Rgb888();
}

// Random pixels, inside guard bytes that show any write beside the picture.
TGuardedSurface Noise(int width, int height, int bits, std::mt19937& random)
{
    return TGuardedSurface(width, height, FormatOf(bits), random);
}

// One byte of each given row changed, at a column of its own.
TGuardedSurface WithRowsChanged(const TGuardedSurface& image, std::initializer_list<int> rows)
{
    TGuardedSurface changed = image;
    // The remainder keeps the byte inside the row's pixels and out of its padding: with 40 pixels
    // of 4 bytes, row 59 changes byte 413 % 160 = 93. The XOR makes the row differ whatever it
    // held, but a row listed twice would flip back.
    for (int y : rows)
        changed.View.Row(y)[(y * 7) % (image.View.Width * (image.View.Format.BitCount / 8))] ^=
            0x40;
    return changed;
}
} // namespace

// Each Take compares with the frame kept by the Take before it and then keeps its own, so the
// order of the calls decides what each expectation means.
TEST(ShownFrame, BandsOfChangedRows)
{
    std::mt19937 random(11);
    const TGuardedSurface first = Noise(40, 60, 32, random);
    const int gap = TShownFrame::JoinGap;
    struct TCase {
        const char* Name;
        std::initializer_list<int> Rows;
        std::vector<TBand> Bands;
    };
    // A band's end is exclusive. Rows 3 and 3 + gap have gap - 1 unchanged rows between them and
    // join; with gap unchanged rows between, they stay apart. The last case holds only while the
    // gap is at most 27, the number of unchanged rows from 13 to 39.
    const TCase cases[] = {
        {"nothing changed", {}, {}},
        {"one row", {5}, {{5, 6}}},
        {"the first and the last row", {0, 59}, {{0, 1}, {59, 60}}},
        {"rows closer than the gap join", {3, 3 + gap}, {{3, 4 + gap}}},
        {"rows the gap apart stay two bands", {3, 4 + gap}, {{3, 4}, {4 + gap, 5 + gap}}},
        {"runs", {10, 11, 12, 40, 41}, {{10, 13}, {40, 42}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TShownFrame shown;
        ASSERT_EQ(shown.Take(first.View), (std::vector<TBand>{{0, 60}})) << "nothing kept yet";
        const TGuardedSurface next = WithRowsChanged(first, c.Rows);
        EXPECT_EQ(shown.Take(next.View), c.Bands);
        // The copy now holds the new frame.
        EXPECT_TRUE(shown.Take(next.View).empty());
        // Going back changes the same rows again, so the number of bands must match.
        EXPECT_EQ(shown.Take(first.View).size(), c.Bands.size());
    }
}

// The pixel bytes stay the same throughout, so only the lost copy or the new shape can bring the
// full band back.
TEST(ShownFrame, EverythingAgainAfterForgetOrAnotherShape)
{
    std::mt19937 random(12);
    const TGuardedSurface frame = Noise(40, 30, 32, random);
    TShownFrame shown;
    shown.Take(frame.View);
    shown.Forget();
    EXPECT_EQ(shown.Take(frame.View), (std::vector<TBand>{{0, 30}}));

    // The same bytes seen as another size or depth are another picture.
    TPixelView narrower = frame.View;
    narrower.Width = 20;
    EXPECT_EQ(shown.Take(narrower), (std::vector<TBand>{{0, 30}}));
    TPixelView shallower = narrower;
    shallower.Format.BitCount = 16;
    EXPECT_EQ(shown.Take(shallower), (std::vector<TBand>{{0, 30}}));
    // The shape is kept along with the bytes, so the same view a second time reports nothing.
    EXPECT_TRUE(shown.Take(shallower).empty());
}

// The 40 pixels fill bytes 0 to 159 of a row and byte 160 is the first one after them. Comparing
// by pitch would report all 30 rows here.
TEST(ShownFrame, BytesPastTheRowAreNotThePicture)
{
    std::mt19937 random(13);
    const TGuardedSurface frame = Noise(40, 30, 32, random);
    TShownFrame shown;
    shown.Take(frame.View);
    TGuardedSurface padded = frame;
    for (int y = 0; y < 30; ++y)
        padded.View.Row(y)[40 * 4] ^= 0xFF; // the row's padding
    EXPECT_TRUE(shown.Take(padded.View).empty());
}

// For each placement: the target holds the old frame's picture; only the bands of the new frame
// are redrawn. The result must equal the new frame drawn whole, the rectangles returned must hold
// every pixel that changed, and nothing outside them may be written.
TEST(PartialRedraw, ChangedRowsGiveTheWholePicture)
{
    struct TCase {
        const char* Name;
        int Bits;
        int TargetWidth, TargetHeight;
        TPicturePlacement At;
    };
    const int w = 48, h = 36;
    // The placements written out by hand scale by fractions: 108 / 48 and 81 / 36 are both 2.25,
    // and 32 / 48 is two thirds. In the last case a picture 96 wide starts at -5 on a target 87
    // wide, so 5 columns are lost on the left and 4 on the right.
    const TCase cases[] = {
        {"whole factor 3, centred", 32, w * 3 + 10, h * 3 + 6, WholeScale(w, h, 3, 5, 3)},
        {"whole factor 4, cut by the target", 32, w * 4 - 9, h * 4 - 13, WholeScale(w, h, 4, 2, 1)},
        {"whole factor 2, 16 bits", 16, w * 2, h * 2, WholeScale(w, h, 2)},
        {"sharp 2.25", 32, 108 + 8, 81 + 4, {4, 2, 108, 81, 0}},
        {"sharp stretch", 32, 130, 95, {0, 0, 130, 95, 0}},
        {"sharp, 24 bits", 24, 108, 81, {0, 0, 108, 81, 0}},
        {"shrunk to two thirds", 32, 36, 28, {2, 2, 32, 24, 0}},
        {"stretched across, shrunk down", 32, 60, 25, {0, 0, 60, 25, 0}},
        {"shrunk, 16 bits", 16, 20, 15, {0, 0, 20, 15, 0}},
        {"whole factor 2, centred on a smaller target", 32, w * 2 - 9, h * 2 - 7,
         WholeScale(w, h, 2, -5, -3)},
    };
    const std::initializer_list<int> changes[] = {
        {0}, {h - 1}, {5, 6, 7}, {3, 20, 21, 35}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
    };
    for (TSimdLevel level : {TSimdLevel::Scalar, TSimdLevel::Avx2, TSimdLevel::Avx512}) {
        LimitSimdLevel(level);
        // A level the limit could not bring into effect is skipped, or another level's loops would
        // be tested under its name.
        if (SimdLevel() != level)
            continue;
        for (const TCase& c : cases)
            for (const auto& rows : changes) {
                SCOPED_TRACE(std::string(c.Name) + ", SIMD level " +
                             std::to_string(static_cast<int>(level)) + ", first changed row " +
                             std::to_string(*rows.begin()));
                std::mt19937 random(21);
                const TGuardedSurface before = Noise(w, h, c.Bits, random);
                const TGuardedSurface after = WithRowsChanged(before, rows);
                TGuardedSurface background = Noise(c.TargetWidth, c.TargetHeight, c.Bits, random);

                TGuardedSurface old = background;
                // The same scaler draws the old picture and later the bands, while the whole
                // redraw gets a fresh one, so anything carried over from the first draw would show
                // as a difference.
                TPictureScaler scaler;
                scaler.Draw(before.View, old.View, c.At);
                TGuardedSurface whole = background;
                TPictureScaler().Draw(after.View, whole.View, c.At);

                TShownFrame shown;
                shown.Take(before.View);
                TGuardedSurface partial = old;
                std::vector<TRect> drawn;
                for (const TBand& band : shown.Take(after.View))
                    drawn.push_back(
                        scaler.DrawRows(after.View, partial.View, c.At, band.Top, band.Bottom));
                ASSERT_FALSE(drawn.empty());
                // Whole buffers are compared, so a stray write into padding or guard bytes fails
                // as well.
                ASSERT_EQ(partial.Buffer, whole.Buffer);

                const int bytes = c.Bits / 8;
                for (int y = 0; y < c.TargetHeight; ++y)
                    for (int x = 0; x < c.TargetWidth; ++x) {
                        const bool inside =
                            std::any_of(drawn.begin(), drawn.end(), [&](const TRect& r) {
                                return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                            });
                        // This compares the bytes of one pixel; at 24 bits, pixel 10 is bytes 30
                        // to 32 of its row.
                        const bool changed = !std::equal(old.View.Row(y) + x * bytes,
                                                         old.View.Row(y) + (x + 1) * bytes,
                                                         whole.View.Row(y) + x * bytes);
                        // The check runs one way only: a rectangle may hold unchanged pixels, but
                        // no changed pixel may lie outside them all.
                        ASSERT_TRUE(inside || !changed)
                            << "changed outside the rectangles at " << x << "," << y;
                    }
                // The rectangles must already be cut to the target, even where the placement
                // starts at a negative position.
                for (const TRect& r : drawn) {
                    EXPECT_GE(r.Left, 0);
                    EXPECT_GE(r.Top, 0);
                    EXPECT_LE(r.Right, c.TargetWidth);
                    EXPECT_LE(r.Bottom, c.TargetHeight);
                }
            }
    }
    // The limit outlives the test, so the highest level is put back for whatever runs next.
    LimitSimdLevel(TSimdLevel::Avx512);
}

TEST(PartialRedraw, RowsOutsideTheFrameDrawNothing)
{
    std::mt19937 random(31);
    const TGuardedSurface frame = Noise(16, 12, 32, random);
    TGuardedSurface target = Noise(64, 48, 32, random);
    const TGuardedSurface untouched = target;
    TPictureScaler scaler;
    // The frame has rows 0 to 11, so these bands start just past it, end just before it, are
    // empty, or run backwards.
    for (const auto& [top, bottom] : {std::pair{12, 20}, {-5, 0}, {7, 7}, {9, 3}})
        EXPECT_TRUE(
            scaler.DrawRows(frame.View, target.View, WholeScale(16, 12, 4), top, bottom).IsEmpty())
            << top << ".." << bottom;
    // The same band past the end, but through a fractional scale: 50 / 16 across and 40 / 12 down.
    EXPECT_TRUE(scaler.DrawRows(frame.View, target.View, {0, 0, 50, 40, 0}, 12, 13).IsEmpty());
    // A resampled picture larger than the target in one dimension is not drawn at all (the
    // placement never makes one): wider, higher, and shrunk but wider.
    for (const TPicturePlacement& at : {TPicturePlacement{0, 0, 70, 40, 0},
                                        {0, 0, 50, 60, 0},
                                        {2, 0, 63, 10, 0},
                                        {-1, 0, 30, 20, 0}})
        EXPECT_TRUE(scaler.DrawRows(frame.View, target.View, at, 0, 12).IsEmpty())
            << at.Width << "x" << at.Height << " at " << at.Left;
    EXPECT_EQ(target.Buffer, untouched.Buffer);
    // A band reaching past the frame is cut to it.
    EXPECT_EQ(scaler.DrawRows(frame.View, target.View, WholeScale(16, 12, 4), 10, 99),
              (TRect{0, 40, 64, 48}));
}
