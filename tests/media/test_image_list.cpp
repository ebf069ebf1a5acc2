/*
 * Tests how a picture list cuts its pictures into patterns on display surfaces and draws them,
 * using a headless window. The fixture binds the list to the draw, but the display stays closed
 * until a test calls Open. Items can be filled before that; opening binds them and cuts their
 * patterns, and closing releases these again. On an open display, a changed picture or pattern
 * size takes effect at the next Restore, whereas a new transparent colour goes straight to the
 * surfaces.
 */
#include "media/BlockWriter.h"
#include "media/DXImageList.h"
#include "platform/Application.h"
#include "platform/DXDraw.h"
#include "platform/DXForm.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/SimulatedClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// A 24-bit picture whose pixel (x, y) is (x, y, 7), or the given colour where paint says so.
std::vector<std::uint8_t> PictureBlock(int width, int height,
                                       std::function<TColor(int, int)> paint = {})
{
    // Rows are packed without padding, three bytes a pixel, blue first. The default colours keep
    // the low 8 bits of the coordinates, so x 600 gives red 88.
    TPictureData data;
    data.Width = width;
    data.Height = height;
    data.BitCount = 24;
    // Reserved first: GCC 12 at -O3 takes the growth from a 3-byte start for an overflow.
    data.Rows.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TColor c = paint ? paint(x, y) : RGBColor(x & 255, y & 255, 7);
            data.Rows.insert(data.Rows.end(), {BlueOf(c), GreenOf(c), RedOf(c)});
        }
    return WritePictureBlock(data);
}

// Members are declared in the order in which they depend on each other: the platform takes the
// addresses of window and clock, the application takes the platform, and the draw and the list are
// built on the form. Reordering them would pass on objects not yet constructed.
struct ImageList : ::testing::Test {
    THeadlessWindow window{32};
    TSimulatedClock clock;
    TPlatform platform{&window, &clock, nullptr, nullptr};
    TApplication application{platform};
    std::unique_ptr<TDXForm> form = std::make_unique<TDXForm>(application);
    std::unique_ptr<TDXDraw> draw = std::make_unique<TDXDraw>(form.get());
    std::unique_ptr<TDXImageList> list = std::make_unique<TDXImageList>(form.get());

    explicit ImageList(int depth = 32) : window(depth)
    {
        draw->Width = 640;
        draw->Height = 480;
        draw->Loaded();
        list->SetDXDraw(draw.get());
    }
    ~ImageList() override
    {
        // The list goes before the draw it is bound to, and both go before the form.
        list.reset();
        draw.reset();
    }

    // Filling the picture does not settle the layout: on an open display, set the pattern fields
    // and then call Restore.
    TPictureCollectionItem& AddItem(const std::string& name, int width, int height)
    {
        TPictureCollectionItem& item = list->Items().Add();
        item.SetName(name);
        item.Picture.ReadData(PictureBlock(width, height));
        return item;
    }
    void Open() { form->Show(); }
};
} // namespace

TEST_F(ImageList, LayoutCutsPicturesIntoPatternsAndTiles)
{
    // One layout and what it should give. Columns are (pw + skipW) / (patW + skipW), rounded down,
    // and rows likewise, because the last pattern needs no gap after it. A width of 64 with
    // patterns of 16 and gaps of 2 gives 66 / 18 = 3 columns; times 2 rows that is 6.
    struct Case {
        int pw, ph, patW, patH, skipW, skipH;
        bool sysMem;
        int count;
        std::vector<std::pair<int, int>> surfaceSizes;
        int probe;        // a pattern index to look at
        TRect probeRect;  // its rectangle in its surface
        int probeSurface; // which surface holds it
    };
    const std::vector<std::pair<int, int>> fourTiles = {
        {600, 550}, {500, 550}, {600, 550}, {500, 550}};
    // Without sysMem a large picture is split into tiles that end between cells, so no pattern
    // spans two surfaces: a width of 1000 with cells of 100 gives 600 and 400, and pattern 6
    // starts at x 0 of the second. A remainder too narrow for a pattern still gets a surface, as
    // 64 - 54 = 10 in the second row. With sysMem one surface takes the whole picture. A pattern
    // wider than the picture gives a count of 0.
    const Case cases[] = {
        {64, 32, 16, 16, 0, 0, false, 8, {{64, 32}}, 5, {16, 16, 32, 32}, 0},
        {64, 32, 16, 16, 2, 0, false, 6, {{54, 32}, {10, 32}}, 2, {36, 0, 52, 16}, 0},
        {16, 16, 16, 16, 3, 5, false, 1, {{16, 16}}, 0, {0, 0, 16, 16}, 0},
        {1000, 100, 100, 100, 0, 0, false, 10, {{600, 100}, {400, 100}}, 6, {0, 0, 100, 100}, 1},
        {1000, 100, 100, 100, 0, 0, false, 10, {{600, 100}, {400, 100}}, 5, {500, 0, 600, 100}, 0},
        {100, 1000, 100, 100, 0, 0, false, 10, {{100, 600}, {100, 400}}, 7, {0, 100, 100, 200}, 1},
        {100, 1000, 100, 100, 0, 0, true, 10, {{100, 1000}}, 7, {0, 700, 100, 800}, 0},
        {64, 32, 80, 16, 0, 0, false, 0, {}, 0, {}, -1},
        // Gaps below the rows: (40 + 4) div 20 = 2 rows, the second at y 20.
        {64, 40, 16, 16, 0, 4, false, 8, {{64, 40}}, 5, {16, 20, 32, 36}, 0},
        {64, 40, 16, 16, 0, 4, true, 8, {{64, 40}}, 6, {32, 20, 48, 36}, 0},
        // Tiles both ways: 600 x 550 tiles (5 cells of 110 down), 2 across and 2 down; pattern
        // 62 (row 5, column 7: picture x 700, y 550) lies in the last tile.
        {1100, 1100, 100, 100, 0, 10, false, 110, fourTiles, 62, {100, 0, 200, 100}, 3},
        {1100, 1100, 100, 100, 0, 10, false, 110, fourTiles, 37, {400, 330, 500, 430}, 0},
    };
    Open();
    for (const Case& c : cases) {
        TPictureCollectionItem& item = AddItem("x", c.pw, c.ph);
        item.PatternWidth = c.patW;
        item.PatternHeight = c.patH;
        item.SkipWidth = c.skipW;
        item.SkipHeight = c.skipH;
        item.SystemMemory = c.sysMem;
        item.Restore();
        SCOPED_TRACE(testing::Message()
                     << c.pw << "x" << c.ph << " by " << c.patW << "x" << c.patH);
        EXPECT_EQ(item.PatternCount(), c.count);
        if (c.count == 0) {
            // Such a row has no surface to look at, so its probeSurface of -1 must not be reached
            // as an index.
            EXPECT_EQ(item.PatternRect(0), TRect{});
            continue;
        }
        if (!c.sysMem) {
            ASSERT_EQ(item.Surfaces().size(), c.surfaceSizes.size());
            for (std::size_t i = 0; i < c.surfaceSizes.size(); ++i) {
                EXPECT_EQ(item.Surfaces()[i]->Width(), c.surfaceSizes[i].first);
                EXPECT_EQ(item.Surfaces()[i]->Height(), c.surfaceSizes[i].second);
            }
        } else {
            ASSERT_EQ(item.Surfaces().size(), 1u);
            EXPECT_EQ(item.Surfaces()[0]->Height(), c.surfaceSizes[0].second);
        }
        EXPECT_EQ(item.PatternRect(c.probe), c.probeRect);
        EXPECT_EQ(item.PatternSurface(c.probe), item.Surfaces()[c.probeSurface].get());
        // -1 and PatternCount() are the first indexes outside the range at either end; they give
        // an empty rectangle or a null surface, not an exception.
        EXPECT_EQ(item.PatternRect(-1), TRect{});
        EXPECT_EQ(item.PatternRect(item.PatternCount()), TRect{});
        EXPECT_EQ(item.PatternSurface(item.PatternCount()), nullptr);
    }
}

TEST_F(ImageList, TilesHoldThePicturesPixels)
{
    TPictureCollectionItem& item = AddItem("big", 1000, 100);
    item.PatternWidth = item.PatternHeight = 100;
    Open();
    // Pattern 6 starts at picture x 600: its first pixel is (600 & 255, 0, 7) = (88, 0, 7).
    TDirectDrawSurface* s = item.PatternSurface(6);
    ASSERT_NE(s, nullptr);
    TPixelView v;
    ASSERT_TRUE(s->Lock(s->ClientRect(), v));
    // Read as 32 bits because the fixture's window has that depth, and copied out before Unlock
    // ends the access to Bits.
    const std::uint32_t first = *reinterpret_cast<const std::uint32_t*>(v.Bits);
    s->Unlock();
    EXPECT_EQ(s->PixelToColor(first), RGBColor(88, 0, 7));
}

TEST_F(ImageList, FindIsCaseInsensitiveAndTheItemNamedLastWins)
{
    TPictureCollectionItem& level = AddItem("Landschaft Level 1", 4, 4);
    EXPECT_EQ(&list->Items().Find("landschaft level 1"), &level);
    TPictureCollectionItem& a1 = AddItem("A", 1, 1);
    TPictureCollectionItem& a2 = AddItem("A", 2, 2);
    // Both items are now called A. Once a2 is renamed the name must lead back to a1, so the
    // earlier entry may not be lost when a second item takes the name.
    EXPECT_EQ(&list->Items().Find("a"), &a2);
    a2.SetName("B");
    EXPECT_EQ(&list->Items().Find("A"), &a1);
    // a1 moves from index 1 to 0 and the lookup has to follow. The reference a1 is used
    // afterwards, so a deletion must not move the remaining items in memory.
    list->Items().Delete(0); // later kept indexes move down
    EXPECT_EQ(&list->Items().Find("A"), &a1);
    EXPECT_EQ(a1.Index(), 0);
    try {
        list->Items().Find("Nope");
        FAIL();
    } catch (const EPictureCollectionError& e) {
        EXPECT_EQ(e.Message(), "Image 'Nope' not found");
    }
}

TEST_F(ImageList, WidthAndHeightWorkBeforeTheDisplayOpens)
{
    TPictureCollectionItem& item = AddItem("f", 64, 32);
    item.PatternWidth = 16;
    // The width comes from the pattern width just set, while the height, with no pattern height
    // set, falls back to the picture's 32.
    EXPECT_EQ(item.Width(), 16);
    EXPECT_EQ(item.Height(), 32);
    EXPECT_FALSE(item.Initialized());
    EXPECT_EQ(item.PatternCount(), 0);
}

TEST_F(ImageList, OpeningBindsAndRestoresClosingReleases)
{
    TPictureCollectionItem& item = AddItem("f", 16, 16);
    Open();
    EXPECT_TRUE(item.Initialized());
    ASSERT_EQ(item.PatternCount(), 1);
    // A lost surface: its pixels are gone (overwritten here), and the restore pass rebuilds every
    // pattern from the picture.
    item.PatternSurface(0)->Fill(item.PatternSurface(0)->MatchColor(RGBColor(1, 2, 3)));
    draw->Restore();
    ASSERT_EQ(item.PatternCount(), 1);
    TDirectDrawSurface* s = item.PatternSurface(0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(item.PatternRect(0), (TRect{0, 0, 16, 16}));
    TPixelView v;
    ASSERT_TRUE(s->Lock(s->ClientRect(), v));
    // Mismatches are counted so that a bad rebuild reports one failure instead of up to 256.
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            wrong += s->PixelToColor(reinterpret_cast<const std::uint32_t*>(v.Row(y))[x]) !=
                     RGBColor(x, y, 7);
    s->Unlock();
    EXPECT_EQ(wrong, 0) << "pixels that do not match the picture";
    form->DestroyHandle();
    EXPECT_FALSE(item.Initialized());
    EXPECT_EQ(item.PatternCount(), 0);
    EXPECT_EQ(list->Items().DXDraw(), nullptr);
}

// An item whose picture was emptied has no patterns after its next restore and draws nothing.
TEST_F(ImageList, RestoringAnItemWhosePictureWasEmptiedDropsItsPatterns)
{
    TPictureCollectionItem& item = AddItem("f", 4, 4);
    TPictureCollectionItem& other = AddItem("g", 4, 4);
    Open();
    ASSERT_EQ(item.PatternCount(), 1);
    item.Picture.Clear();
    EXPECT_EQ(item.PatternCount(), 1) << "only stored until the next restore";
    draw->Restore();
    EXPECT_EQ(item.PatternCount(), 0);
    EXPECT_TRUE(item.Surfaces().empty());
    EXPECT_EQ(item.PatternSurface(0), nullptr);
    EXPECT_EQ(other.PatternCount(), 1);
    TDirectDrawSurface scratch(8, 8, TPixelFormat::Rgb888());
    scratch.Fill(0x123456);
    // With patterns left, the plain draw would cover (0, 0) and the scaled one (4, 4) as well;
    // these two pixels are probed below.
    item.Draw(scratch, 0, 0, 0);
    item.DrawScaled(scratch, Bounds(0, 0, 8, 8), 0);
    TPixelView v;
    ASSERT_TRUE(scratch.Lock(scratch.ClientRect(), v));
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(v.Row(0))[0], 0x123456u);
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(v.Row(4))[4], 0x123456u);
    scratch.Unlock();

    // A new picture brings patterns back at the next restore.
    item.Picture.ReadData(PictureBlock(2, 2));
    item.Restore();
    EXPECT_EQ(item.PatternCount(), 1);
    EXPECT_EQ(item.PatternRect(0), (TRect{0, 0, 2, 2}));
}

TEST_F(ImageList, AssigningTheItemsFromThemselvesKeepsThem)
{
    AddItem("Himmel", 1, 5);
    TPictureCollectionItem& second = AddItem("Schuss", 3, 2);
    second.PatternWidth = 1;
    TPictureCollection& items = list->Items();
    // Assigning from itself must change nothing: clearing the target first would destroy the
    // source. The address check on the second item shows that it was kept and not rebuilt.
    items.Assign(items);
    list->SetItems(list->Items());
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Items(0).Name(), "Himmel");
    EXPECT_EQ(items.Items(0).Height(), 5);
    EXPECT_EQ(&items.Items(1), &second);
    EXPECT_EQ(second.PatternWidth, 1);
    EXPECT_EQ(second.Picture.Width(), 3);
    EXPECT_EQ(&items.Find("schuss"), &second);
}

TEST_F(ImageList, InitializingOnAClosedDisplayFails)
{
    try {
        list->Items().Initialize(draw.get());
        FAIL();
    } catch (const EPictureCollectionError& e) {
        EXPECT_EQ(e.Message(), "TPictureCollection cannot be initialized");
    }
}

TEST_F(ImageList, DestroyingTheDisplayDetachesTheList)
{
    Open();
    form->DestroyHandle();
    // The list outlives the draw here and must not keep a pointer to it. The fixture's own
    // draw.reset() then has nothing left to delete.
    draw.reset();
    EXPECT_EQ(list->DXDraw(), nullptr);
}

TEST_F(ImageList, PatternSizeChangesWaitForRestoreButKeyChangesApplyAtOnce)
{
    TPictureCollectionItem& item = AddItem("f", 32, 16);
    Open();
    EXPECT_EQ(item.PatternCount(), 1);
    // Assigning the width alone cuts nothing; the 32 / 16 = 2 patterns appear after Restore.
    // SetTransparentColor, by contrast, updates the key of a surface already in use.
    item.PatternWidth = 16;
    EXPECT_EQ(item.PatternCount(), 1);
    item.Restore();
    EXPECT_EQ(item.PatternCount(), 2);
    TDirectDrawSurface* s = item.PatternSurface(0);
    item.SetTransparentColor(RGBColor(1, 2, 3));
    EXPECT_EQ(s->ColorKey(), s->MatchColor(RGBColor(1, 2, 3)));
}

namespace {
struct ImageList16 : ImageList {
    ImageList16() : ImageList(16) {}
};
} // namespace

TEST_F(ImageList16, KeyColouredPixelsEqualTheKeyAfterLoading)
{
    const TColor key = RGBColor(84, 88, 164);
    TPictureCollectionItem& item = list->Items().Add();
    item.Picture.ReadData(PictureBlock(2, 1, [&](int x, int) { return x ? key : clRed; }));
    item.SetTransparentColor(key);
    Open();
    TDirectDrawSurface* s = item.PatternSurface(0);
    TPixelView v;
    ASSERT_TRUE(s->Lock(s->ClientRect(), v));
    const auto* row = reinterpret_cast<const std::uint16_t*>(v.Bits);
    // Raw 16-bit values are compared, as colour keying does. If loading rounded the pixel
    // differently from the key, the background would be drawn.
    EXPECT_EQ(row[1], s->ColorKey());
    EXPECT_NE(row[0], s->ColorKey());
    s->Unlock();
}

TEST_F(ImageList, KeyedPixelsLeaveTheDestinationInAllFiveOperations)
{
    const TColor key = RGBColor(10, 20, 30);
    TPictureCollectionItem& item = list->Items().Add();
    // A 4 x 4 picture, keyed everywhere but its top-left pixel.
    item.Picture.ReadData(PictureBlock(4, 4, [&](int x, int y) { return x + y ? key : clRed; }));
    item.SetTransparentColor(key);
    Open();
    TDirectDrawSurface& dest = *draw->BackSurface();
    // Green is neither in the picture nor its key, so a spot that still holds it was not written.
    const std::uint32_t marker = dest.MatchColor(RGBColor(0, 255, 0));
    const std::uint32_t red = dest.MatchColor(clRed);

    using Op = std::function<void()>;
    // Each operation puts the picture's top-left pixel at (100, 100). The rotated ones are given a
    // centre instead of a corner: 102 less half of 4 is 100.
    const std::vector<std::pair<const char*, Op>> ops = {
        {"Draw", [&] { item.Draw(dest, 100, 100, 0); }},
        {"DrawScaled", [&] { item.DrawScaled(dest, Bounds(100, 100, 8, 8), 0); }},
        {"DrawBlended", [&] { item.DrawBlended(dest, Bounds(100, 100, 8, 8), 0, 128); }},
        {"DrawRotated", [&] { item.DrawRotated(dest, 102, 102, 4, 4, 0, 0.5, 0.5, 0); }},
        {"DrawRotatedBlended",
         [&] { item.DrawRotatedBlended(dest, 102, 102, 4, 4, 0, 0.5, 0.5, 0, 128); }},
    };
    for (bool transparent : {true, false}) {
        // This takes effect at the next draw, with no Restore between the two passes.
        item.Transparent = transparent;
        for (const auto& [name, op] : ops) {
            dest.Fill(marker);
            op();
            TPixelView v;
            ASSERT_TRUE(dest.Lock(dest.ClientRect(), v));
            auto at = [&](int x, int y) {
                return *reinterpret_cast<const std::uint32_t*>(v.Row(y) + 4 * x);
            };
            // Spot (103, 101) shows source pixel (3, 1) at the picture's own size and (1, 0) when
            // doubled to 8 x 8; both carry the key.
            const std::uint32_t keyedSpot = at(103, 101);
            const std::uint32_t opaqueSpot = at(100, 100);
            dest.Unlock();
            SCOPED_TRACE(std::string(name) + (transparent ? " keyed" : " opaque"));
            EXPECT_NE(opaqueSpot, marker);
            if (transparent) {
                EXPECT_EQ(keyedSpot, marker);
            } else {
                EXPECT_NE(keyedSpot, marker);
            }
            // At alpha 128 the red is mixed with the marker, so only the unblended operations can
            // be held to exact red.
            if (std::string(name).find("Blended") == std::string::npos) {
                EXPECT_EQ(opaqueSpot, red);
            }
        }
    }
}

TEST_F(ImageList, NothingIsDrawnForPatternsOutOfRangeOrUnboundItems)
{
    TPictureCollectionItem& item = AddItem("f", 4, 4);
    TDirectDrawSurface scratch(8, 8, TPixelFormat::Rgb888());
    scratch.Fill(0x123456);
    item.Draw(scratch, 0, 0, 0); // unbound: nothing
    Open();
    // The picture makes one pattern, so 1, -1 and 5 are all out of range. The whole surface is
    // compared afterwards, since a stray draw could land anywhere.
    item.Draw(scratch, 0, 0, 1);
    item.DrawScaled(scratch, Bounds(0, 0, 8, 8), -1);
    item.DrawRotated(scratch, 4, 4, 4, 4, 5, 0.5, 0.5, 3);
    TPixelView v;
    ASSERT_TRUE(scratch.Lock(scratch.ClientRect(), v));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(v.Row(y))[x], 0x123456u);
    scratch.Unlock();
}

TEST(ColorTable, TakesExactly1024Bytes)
{
    TPictureCollection c;
    std::vector<std::uint8_t> bytes(1024);
    // Entries are four bytes, low byte first. Entry 1 takes bytes 4 to 7, so 0x11 is its lowest
    // byte and 0x22 its highest, which gives 0x22000011.
    bytes[4] = 0x11;
    bytes[7] = 0x22;
    c.ReadColorTable(bytes);
    EXPECT_EQ(c.ColorTable[1], 0x22000011u);
    EXPECT_EQ(c.WriteColorTable(), bytes);
    // 256 entries of 4 bytes make 1024, and a table one byte short is refused with an exception.
    EXPECT_THROW(c.ReadColorTable(std::vector<std::uint8_t>(1023)), EReadError);
}
