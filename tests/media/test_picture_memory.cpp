// Memory taken while an image item copies a large picture into its surface. The replaced global
// allocation functions below count what goes through new while a test asks them to; everything
// else in this executable passes through them unchanged.
#include "BlockFixtures.h"

#include "media/DXImageList.h"
#include "media/Dib.h"
#include "platform/Application.h"
#include "platform/DXDraw.h"
#include "platform/DXForm.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/SimulatedClock.h"

#include <gtest/gtest.h>

#include <malloc.h>
#ifdef _WIN32
// The size the allocator gave a block: msvcrt's name for it.
#define malloc_usable_size _msize
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<std::int64_t> liveBytes{0}, peakBytes{0};

void* Allocate(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    if (counting) {
        const std::int64_t now = liveBytes += static_cast<std::int64_t>(malloc_usable_size(p));
        std::int64_t peak = peakBytes;
        while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}

void Release(void* p) noexcept
{
    if (p && counting)
        liveBytes -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}

// The most memory held through new at once, above what was held when counting began.
class TPeakCount {
public:
    TPeakCount()
    {
        liveBytes = 0;
        peakBytes = 0;
        counting = true;
    }
    ~TPeakCount() { counting = false; }
    std::int64_t Peak() const { return peakBytes; }
};
} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}

namespace {
// A 2048 x 2048 run-length picture from a block of a few hundred bytes: a run of index 1 along
// the bottom row, a run of index 2 on the row above it, index 0 everywhere else.
constexpr int Side = 2048;

std::vector<std::uint8_t> LargeRunLengthPicture()
{
    const std::vector<std::uint8_t> runs = Bytes({200, 1, 0, 0, 10, 2, 0, 1});
    auto w = DibHeader({.Width = Side,
                        .Height = Side,
                        .BitCount = 8,
                        .Compression = 1,
                        .ImageSize = static_cast<std::uint32_t>(runs.size())});
    for (int i = 0; i < 256; ++i)
        w.U8(7).U8(static_cast<std::uint8_t>(255 - i)).U8(static_cast<std::uint8_t>(i * 40)).U8(0);
    w.Raw(runs);
    return PictureBlock(w.Bytes);
}

TColor IndexColor(int i)
{
    return RGBColor(static_cast<std::uint8_t>(i * 40), static_cast<std::uint8_t>(255 - i), 7);
}
} // namespace

// The picture's own pixels and its one surface are the only full-size copies: the conversion
// into the surface needs no third one.
TEST(PictureMemory, ALargePictureIsCopiedIntoItsSurfaceWithoutAFullSizeBuffer)
{
    THeadlessWindow window(32);
    TSimulatedClock clock;
    TPlatform platform{&window, &clock, nullptr, nullptr};
    TApplication application(platform);
    auto form = std::make_unique<TDXForm>(application);
    auto draw = std::make_unique<TDXDraw>(form.get());
    auto list = std::make_unique<TDXImageList>(form.get());
    draw->Width = 640;
    draw->Height = 480;
    draw->Loaded();
    list->SetDXDraw(draw.get());

    TPictureCollectionItem& item = list->Items().Add();
    const auto block = LargeRunLengthPicture();
    ASSERT_LT(block.size(), 1200u);
    item.Picture.ReadData(block);
    ASSERT_NE(item.Picture.DIB(), nullptr);
    ASSERT_EQ(item.Picture.DIB()->Pixels().size(), std::size_t{Side} * Side); // expanded now
    form->Show();
    ASSERT_TRUE(draw->Initialized());

    std::int64_t peak = 0;
    {
        TPeakCount count;
        item.Restore();
        peak = count.Peak();
    }
    ASSERT_EQ(item.PatternCount(), 1);
    TDirectDrawSurface* s = item.PatternSurface(0);
    ASSERT_EQ(s->Width(), Side);
    ASSERT_EQ(s->Height(), Side);
    // A full-size 32-bit copy would take four bytes per pixel; the conversion stays far below
    // one byte per pixel.
    EXPECT_LT(peak, std::int64_t{Side} * Side) << "bytes held through new during the restore";

    // Every band reached the surface: the runs at the bottom and index 0 at the far corners.
    TPixelView v;
    ASSERT_TRUE(s->Lock(s->ClientRect(), v));
    auto at = [&](int x, int y) {
        return s->PixelToColor(reinterpret_cast<const std::uint32_t*>(v.Row(y))[x]);
    };
    EXPECT_EQ(at(0, Side - 1), IndexColor(1));
    EXPECT_EQ(at(199, Side - 1), IndexColor(1));
    EXPECT_EQ(at(200, Side - 1), IndexColor(0));
    EXPECT_EQ(at(9, Side - 2), IndexColor(2));
    EXPECT_EQ(at(10, Side - 2), IndexColor(0));
    EXPECT_EQ(at(0, 0), IndexColor(0));
    EXPECT_EQ(at(Side - 1, 0), IndexColor(0));
    EXPECT_EQ(at(Side - 1, Side - 1), IndexColor(0));
    s->Unlock();

    list.reset();
    draw.reset();
}
