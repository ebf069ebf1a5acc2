#include "PictureFixture.h"

#include "core/Numeric.h"
#include "sprite/BackgroundSprite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Backgrounds : ::testing::Test, TPictureWorld {
    TBackgroundSprite* AddMap(TPictureCollectionItem* image, int mapWidth, int mapHeight, double x,
                              double y, bool tile = false)
    {
        auto* map = TSprite::Create<TBackgroundSprite>(&engine);
        map->Image = image;
        map->SetMapSize(mapWidth, mapHeight);
        map->X = x;
        map->Y = y;
        map->Tile = tile;
        return map;
    }

    // A plain sprite with the base bounds, for the pair test.
    TSprite* AddBox(double x, double y, int width, int height)
    {
        auto* s = TSprite::Create<TSprite>(&engine);
        s->X = x;
        s->Y = y;
        s->Width = width;
        s->Height = height;
        return s;
    }
};
} // namespace

TEST_F(Backgrounds, PlainMapVisitsOnlyTheCellsOnTheSurface)
{
    struct Case {
        double x, y;
        std::vector<TDrawCall> want;
    };
    // Every chip holds its map column, so each draw call names the cell it came from.
    const Case cases[] = {
        {0, 350, {DrawAt(0, 350, 0), DrawAt(640, 350, 1), DrawAt(1280, 350, 2)}},
        {-1000, 350, {DrawAt(-360, 350, 1), DrawAt(280, 350, 2), DrawAt(920, 350, 3)}},
        {700, 350, {DrawAt(700, 350, 0), DrawAt(1340, 350, 1)}},
        {1920, 350, {}},
        {-16000, 350, {}},
        {-15999, 350, {DrawAt(-639, 350, 24)}},
        {0, -100, {DrawAt(0, -100, 0), DrawAt(640, -100, 1), DrawAt(1280, -100, 2)}},
        {0, -130, {}}, // the only row lies above the surface's first row
        {0, 650, {}},  // rows from NY (5) on are not visited
    };
    auto& item = AddPicture<TCountingItem>(640, 130);
    auto* map = AddMap(&item, 25, 1, 0, 0);
    for (int c = 0; c < 25; ++c)
        map->SetChip(c, 0, c);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        map->X = c.x;
        map->Y = c.y;
        item.Calls.clear();
        map->Paint();
        EXPECT_EQ(item.Calls, c.want);
    }
}

TEST_F(Backgrounds, FreshMapPaintsPatternZeroThroughTheDrawingPass)
{
    auto& item = AddPicture<TCountingItem>(640, 130);
    auto* map = AddMap(&item, 25, 1, 0, 350);
    EXPECT_EQ(map->BoundsRect(), Bounds(0, 350, 640 * 25, 130));
    engine.Draw();
    EXPECT_EQ(engine.PaintCount(), 1);
    EXPECT_EQ(item.Calls, (std::vector<TDrawCall>{DrawAt(0, 350, 0), DrawAt(640, 350, 0),
                                                  DrawAt(1280, 350, 0)}));
    // Wholly off the surface, the drawing pass does not paint the map at all.
    map->X = 1920;
    item.Calls.clear();
    engine.Draw();
    EXPECT_EQ(engine.PaintCount(), 0);
    EXPECT_TRUE(item.Calls.empty());
}

TEST_F(Backgrounds, TiledMapCoversTheSurfaceWithOneSpareCellAround)
{
    auto& item = AddPicture<TCountingItem>(200, 100, 100, 100);
    ASSERT_EQ(item.PatternCount(), 2);
    auto* map = AddMap(&item, 2, 1, -30, 0, true);
    map->SetChip(1, 0, 1);
    EXPECT_EQ(map->BoundsRect(), engine.SurfaceRect());
    map->Paint();
    // Rows -1 .. 6, each with columns -1 .. 8, from the top and from the left; the map columns
    // alternate 1, 0, 1, ... starting with screen column -1.
    std::vector<TDrawCall> want;
    for (int row = -1; row <= 6; ++row)
        for (int column = -1; column <= 8; ++column)
            want.push_back(
                DrawAt(column * 100 - 30, row * 100, column == -1 || column % 2 ? 1 : 0));
    EXPECT_EQ(item.Calls, want);
    ASSERT_GE(item.Calls.size(), 3u);
    EXPECT_EQ(item.Calls[0], DrawAt(-130, -100, 1));
    EXPECT_EQ(item.Calls[1], DrawAt(-30, -100, 0));
    EXPECT_EQ(item.Calls[2], DrawAt(70, -100, 1));

    // Empty cells are skipped: only the even map column is left.
    map->SetChip(1, 0, -1);
    item.Calls.clear();
    map->Paint();
    EXPECT_EQ(item.Calls.size(), 8u * 5u);
    for (const TDrawCall& c : item.Calls)
        EXPECT_EQ(c.Index, 0);
}

TEST_F(Backgrounds, TiledMapFarAwayStillWrapsItsCells)
{
    // A 3 x 2 map of 100 x 100 chips, chip = row * 3 + column, at the origin and far off in
    // both directions. The first two draws are screen columns -1 and 0 of screen row -1.
    struct Case {
        double x, y;
        TDrawCall first, second;
    };
    const Case cases[] = {
        // Screen column -1 left of the origin shows the last map column, row -1 the last row.
        {0, 0, DrawAt(-100, -100, 1 * 3 + 2), DrawAt(0, -100, 1 * 3 + 0)},
        {-100, 0, DrawAt(-100, -100, 1 * 3 + 0), DrawAt(0, -100, 1 * 3 + 1)},
        // WX = -1234567: OX = -67, QX = -12345, so screen column X shows map column
        // WrapMod(X + 12345, 3); WY = 7654321: OY = 21, QY = 76543, row WrapMod(Y - 76543, 2).
        {-1234567, 7654321, DrawAt(-167, -79, WrapMod(-1 - 76543, 2) * 3 + WrapMod(-1 + 12345, 3)),
         DrawAt(-67, -79, WrapMod(-1 - 76543, 2) * 3 + WrapMod(12345, 3))},
    };
    auto& item = AddPicture<TCountingItem>(100, 100);
    auto* map = AddMap(&item, 3, 2, 0, 0, true);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            map->SetChip(c, r, r * 3 + c);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        map->X = c.x;
        map->Y = c.y;
        item.Calls.clear();
        map->Paint();
        ASSERT_EQ(item.Calls.size(), 10u * 8u);
        EXPECT_EQ(item.Calls[0], c.first);
        EXPECT_EQ(item.Calls[1], c.second);
    }
}

TEST_F(Backgrounds, NegativeAndUnknownChipsDrawNothingOnTheSurface)
{
    auto& item = AddPicture(16, 16);
    Back().Fill(0);
    auto* map = AddMap(&item, 3, 1, 10, 10);
    map->SetChip(1, 0, -1);
    map->SetChip(2, 0, 1); // the item has one pattern
    engine.Draw();
    TPixelView v = Back().View();
    auto colour = [&](int x, int y) {
        return Back().PixelToColor(reinterpret_cast<const std::uint32_t*>(v.Row(y))[x]);
    };
    EXPECT_EQ(colour(10, 10), Opaque(0, 0));
    EXPECT_EQ(colour(25, 25), Opaque(0, 0));
    EXPECT_EQ(colour(26, 10), clBlack);
    EXPECT_EQ(colour(42, 10), clBlack);
}

TEST_F(Backgrounds, SetMapSizeResetsUnlessTheSizeIsTheSame)
{
    auto* map = AddMap(nullptr, 4, 3, 0, 0);
    EXPECT_EQ(map->MapWidth(), 4);
    EXPECT_EQ(map->MapHeight(), 3);
    map->SetChip(3, 2, 9);
    map->SetHitMap(3, 2, false);
    map->SetMapSize(4, 3);
    EXPECT_EQ(map->Chips(3, 2), 9);
    EXPECT_FALSE(map->HitMap(3, 2));

    map->SetMapSize(3, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(map->Chips(x, y), 0);
            EXPECT_TRUE(map->HitMap(x, y));
        }

    struct Case {
        int width, height;
    };
    for (const Case c : {Case{0, 5}, Case{5, -1}, Case{-3, -3}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        map->SetMapSize(2, 2);
        map->SetMapSize(c.width, c.height);
        EXPECT_EQ(map->MapWidth(), 0);
        EXPECT_EQ(map->MapHeight(), 0);
        EXPECT_EQ(map->Chips(0, 0), -1);
        EXPECT_FALSE(map->HitMap(0, 0));
    }
}

TEST_F(Backgrounds, EmptyMapDrawsNothingAndHasNoWidth)
{
    auto& item = AddPicture<TCountingItem>(640, 130);
    auto* map = AddMap(&item, 0, 5, 0, 0);
    EXPECT_EQ(map->BoundsRect().Width(), 0);
    map->Paint();
    engine.Draw();
    EXPECT_TRUE(item.Calls.empty());
    map->Tile = true; // tiled, the bounds are the surface, but there are no cells to show
    engine.Draw();
    EXPECT_EQ(engine.PaintCount(), 1);
    EXPECT_TRUE(item.Calls.empty());
}

TEST_F(Backgrounds, CellsOutsideTheMapReadNeutralAndIgnoreWrites)
{
    auto* map = AddMap(nullptr, 25, 1, 0, 0);
    struct Cell {
        int x, y;
    };
    for (const Cell c : {Cell{25, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}, Cell{INT32_MAX, 0}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        map->SetChip(c.x, c.y, 7);
        map->SetHitMap(c.x, c.y, true);
        EXPECT_EQ(map->Chips(c.x, c.y), -1);
        EXPECT_FALSE(map->HitMap(c.x, c.y));
    }
    // Nothing inside changed, and writes inside land on their own cell.
    for (int x = 0; x < 25; ++x)
        EXPECT_EQ(map->Chips(x, 0), 0);
    map->SetChip(24, 0, 5);
    EXPECT_EQ(map->Chips(24, 0), 5);
    EXPECT_EQ(map->Chips(23, 0), 0);
}

TEST_F(Backgrounds, WithoutPatternsNothingIsDrawnAndNothingCollides)
{
    // An item made after the collection was bound and never restored has no patterns: its chip
    // size is 0, which must not be divided by.
    auto& item = pictures->AddCounting();
    item.Picture.ReadData(PictureBlock(16, 16, Opaque));
    ASSERT_EQ(item.PatternCount(), 0);
    for (bool tile : {false, true}) {
        SCOPED_TRACE(tile ? "tiled" : "plain");
        auto* map = AddMap(&item, 4, 4, -5, -5, tile);
        auto* box = AddBox(0, 0, 10, 10);
        map->Paint();
        EXPECT_TRUE(item.Calls.empty());
        EXPECT_FALSE(map->CollidesWith(*box));
        map->Free();
        box->Free();
    }
}

TEST_F(Backgrounds, HitMapDecidesThePairTest)
{
    auto& item = AddPicture(100, 100);
    auto* box = AddBox(10, 10, 10, 10);

    auto* blank = AddMap(nullptr, 2, 1, 0, 0);
    EXPECT_TRUE(blank->CollidesWith(*box)); // no image
    auto* empty = AddMap(&item, 0, 0, 0, 0);
    EXPECT_TRUE(empty->CollidesWith(*box)); // no cells

    auto* map = AddMap(&item, 2, 1, 0, 0);
    struct Case {
        double x, y;
        bool clearColumn1, want;
    };
    const Case cases[] = {
        {10, 10, false, true},   // fresh map: solid everywhere
        {200, 10, false, false}, // right of the map: the bounds miss
        {10, 100, false, false}, // touching the bottom edge only
        {150, 10, true, false},  // over the cleared cell
        {100, 10, true, false},  // against the solid cell's edge, inside the cleared one
        {95, 10, true, true},    // straddling into the solid cell
        {150, 10, false, true},  // the same place, solid again
        {-5, -5, false, true},   // partly outside the map, overlapping cell 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        map->SetHitMap(1, 0, !c.clearColumn1);
        box->X = c.x;
        box->Y = c.y;
        EXPECT_EQ(map->CollidesWith(*box), c.want);
    }
}

TEST_F(Backgrounds, TiledHitMapWrapsCellIndexesButNotCellPlaces)
{
    auto& item = AddPicture(100, 100);
    auto* map = AddMap(&item, 2, 1, 0, 0, true);
    map->SetHitMap(1, 0, false);
    auto* box = AddBox(0, 0, 10, 10);
    struct Case {
        double mapX, x, y;
        bool want;
    };
    const Case cases[] = {
        {0, 150, 10, false},   // map column 1
        {0, 250, 10, true},    // column 2 wraps to map column 0
        {0, 350, 10, false},   // column 3 wraps to 1
        {0, 350, 250, false},  // row 2 wraps to row 0, column still 1
        {0, 250, 250, true},   // row 2, column 2: map cell (0, 0)
        {0, 295, 10, true},    // straddles cells 2 (solid) and 3
        {0, 300, 10, false},   // starts on cell 3's left edge: cell 2 is only touched
        {100, 250, 10, false}, // the map one cell further right: the place is over column 1
        {400, 150, 10, false}, // column -3 wraps to 1
        {400, 50, 10, true},   // column -4 wraps to 0
        {0, -150, 10, false},  // off the surface, which bounds a tiled map
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "map at " << c.mapX << ", box at " << c.x << "," << c.y);
        map->X = c.mapX;
        box->X = c.x;
        box->Y = c.y;
        EXPECT_EQ(map->CollidesWith(*box), c.want);
    }
}
