/*
 * Gives sprite tests a world in which painting can be checked call by call or pixel by pixel. The
 * world opens the display, binds the picture collection to it and hands the back surface to the
 * engine. AddPicture then encodes a painted picture as a block, reads it into a new item and
 * restores that item. A counting item appends a TDrawCall to Calls for each drawing operation, and
 * tests compare that list with expected values and clear it between paints. A plain item draws
 * real pixels, which tests read through Back().
 */
#pragma once

// Sprites that show pictures need image items with patterns, and patterns exist only while the
// items are bound to an open display: a headless one, opened here once per test.

#include "media/BlockWriter.h"
#include "media/PictureCollection.h"
#include "platform/Application.h"
#include "platform/DXDraw.h"
#include "platform/DXForm.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/SimulatedClock.h"
#include "sprite/SpriteEngine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

// One call of an item's drawing operation, with every argument the sprite passed.
struct TDrawCall {
    std::string Op;
    std::int32_t X = 0, Y = 0, Width = 0, Height = 0, Index = 0;
    TRect Rect;
    double CenterX = 0, CenterY = 0;
    std::int32_t Angle = 0, Alpha = 0;
    // Compares all fields, so those an operation does not take must stay at their zero defaults in
    // the recorded call and in the expected one.
    friend bool operator==(const TDrawCall&, const TDrawCall&) = default;
};

inline TDrawCall DrawAt(std::int32_t x, std::int32_t y, std::int32_t index)
{
    TDrawCall c;
    c.Op = "Draw";
    c.X = x;
    c.Y = y;
    c.Index = index;
    return c;
}

// GoogleTest finds this operator and prints readable calls when an expectation on them fails.
inline std::ostream& operator<<(std::ostream& os, const TDrawCall& c)
{
    return os << c.Op << "(x " << c.X << ", y " << c.Y << ", " << c.Width << "x" << c.Height
              << ", index " << c.Index << ", rect " << c.Rect.Left << "," << c.Rect.Top << ","
              << c.Rect.Right << "," << c.Rect.Bottom << ", centre " << c.CenterX << ","
              << c.CenterY << ", angle " << c.Angle << ", alpha " << c.Alpha << ")";
}

// An image item that records what it is asked to draw instead of drawing it.
class TCountingItem : public TPictureCollectionItem {
public:
    using TPictureCollectionItem::TPictureCollectionItem;
    // In painting order; it grows until the test clears it.
    std::vector<TDrawCall> Calls;

    // The surface argument is dropped, so a record cannot tell which surface was painted.
    void Draw(TDirectDrawSurface&, std::int32_t x, std::int32_t y, std::int32_t index) override
    {
        Calls.push_back(DrawAt(x, y, index));
    }
    void DrawScaled(TDirectDrawSurface&, const TRect& destRect, std::int32_t index) override
    {
        TDrawCall c;
        c.Op = "DrawScaled";
        c.Rect = destRect;
        c.Index = index;
        Calls.push_back(c);
    }
    void DrawBlended(TDirectDrawSurface&, const TRect& destRect, std::int32_t index,
                     std::int32_t alpha) override
    {
        TDrawCall c;
        c.Op = "DrawBlended";
        c.Rect = destRect;
        c.Index = index;
        c.Alpha = alpha;
        Calls.push_back(c);
    }
    void DrawRotated(TDirectDrawSurface&, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height, std::int32_t index, double centerX, double centerY,
                     std::int32_t angle) override
    {
        // This operation has no alpha, so the record keeps 0; an opaque rotation is therefore
        // expected with alpha 0, not 255.
        Calls.push_back(
            Rotated("DrawRotated", x, y, width, height, index, centerX, centerY, angle, 0));
    }
    void DrawRotatedBlended(TDirectDrawSurface&, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height, std::int32_t index, double centerX, double centerY,
                            std::int32_t angle, std::int32_t alpha) override
    {
        Calls.push_back(Rotated("DrawRotatedBlended", x, y, width, height, index, centerX, centerY,
                                angle, alpha));
    }

private:
    static TDrawCall Rotated(const char* op, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height, std::int32_t index, double centerX,
                             double centerY, std::int32_t angle, std::int32_t alpha)
    {
        TDrawCall c;
        c.Op = op;
        c.X = x;
        c.Y = y;
        c.Width = width;
        c.Height = height;
        c.Index = index;
        c.CenterX = centerX;
        c.CenterY = centerY;
        c.Angle = angle;
        c.Alpha = alpha;
        return c;
    }
};

// A picture collection that can also hold counting items.
class TTestPictures : public TPictureCollection {
public:
    TCountingItem& AddCounting() { return AddItem<TCountingItem>(); }
};

// A 24-bit picture block whose pixel (x, y) has the colour paint gives.
inline std::vector<std::uint8_t> PictureBlock(int width, int height,
                                              const std::function<TColor(int, int)>& paint)
{
    TPictureData data;
    data.Width = width;
    data.Height = height;
    data.BitCount = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TColor c = paint(x, y);
            // Bytes go in blue, green, red order, top row first and without row padding: 16 x 16
            // gives 768 bytes.
            data.Rows.insert(data.Rows.end(), {BlueOf(c), GreenOf(c), RedOf(c)});
        }
    return WritePictureBlock(data);
}

// Ignores the position, so tests can use Opaque(0, 0) as the expected colour of any pixel.
inline TColor Opaque(int, int)
{
    return RGBColor(200, 40, 10);
}

// An open headless 640 x 480 display, a picture collection bound to it and a sprite engine
// painting on its back surface.
struct TPictureWorld {
    THeadlessWindow window;
    TSimulatedClock clock;
    // Takes the addresses of window and clock. Members are built in declaration order, so those
    // two must stay above it, as platform must stay above application, and form above draw.
    TPlatform platform{&window, &clock, nullptr, nullptr};
    TApplication application{platform};
    std::unique_ptr<TDXForm> form = std::make_unique<TDXForm>(application);
    std::unique_ptr<TDXDraw> draw = std::make_unique<TDXDraw>(form.get());
    std::unique_ptr<TTestPictures> pictures = std::make_unique<TTestPictures>();
    TSpriteEngine engine;

    explicit TPictureWorld(int depth = 32) : window(depth)
    {
        // The order matters: the size is set before Loaded(), and the form is shown before the
        // collection is bound and the back surface fetched, since both need the open display.
        draw->Width = 640;
        draw->Height = 480;
        draw->Loaded();
        form->Show();
        pictures->Initialize(draw.get());
        engine.SetSurface(draw->BackSurface());
    }
    ~TPictureWorld()
    {
        // Taken down in reverse: the engine lets go of the surface that draw provides, then the
        // pictures go while their display still exists, then draw goes before its form.
        engine.SetSurface(nullptr);
        pictures.reset();
        draw.reset();
    }
    TPictureWorld(const TPictureWorld&) = delete;
    TPictureWorld& operator=(const TPictureWorld&) = delete;

    TDirectDrawSurface& Back() const { return *draw->BackSurface(); }

    // An item with patternWidth x patternHeight patterns (0: the whole picture), made ready.
    template <class Item = TPictureCollectionItem>
    Item& AddPicture(int width, int height, int patternWidth = 0, int patternHeight = 0,
                     const std::function<TColor(int, int)>& paint = Opaque)
    {
        TPictureCollectionItem* item;
        // Item must be one of these two types. Any other would get a plain item here, and the
        // static_cast at the end would be invalid.
        if constexpr (std::is_same_v<Item, TCountingItem>)
            item = &pictures->AddCounting();
        else
            item = &pictures->Add();
        // Picture and pattern size must be in place before Restore(), which makes the patterns
        // from them: a 32 x 16 picture with 16 x 16 patterns yields 2.
        item->Picture.ReadData(PictureBlock(width, height, paint));
        item->PatternWidth = patternWidth;
        item->PatternHeight = patternHeight;
        item->Restore();
        return static_cast<Item&>(*item);
    }
};
