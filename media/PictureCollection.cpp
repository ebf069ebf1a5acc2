/*
 * Cuts each item's picture into a grid of patterns, converts it to surfaces in the display's pixel
 * format and draws single patterns from them. The collection holds the display: its Initialize
 * binds it and marks the items, Restore then builds surfaces and patterns, and Finalize drops both
 * and unbinds. Patterns point into surfaces the item owns, so the two lists are cleared together.
 * Drawing an uninitialized item, or an index without a pattern, does nothing.
 */
#include "media/PictureCollection.h"

#include "core/LittleEndian.h"
#include "core/Messages.h"
#include "media/Dib.h"
#include "pixels/SoftwareRenderer.h"
#include "platform/DXDraw.h"
#include "platform/SurfaceLock.h"

#include <algorithm>

TPictureCollectionItem::TPictureCollectionItem(THashCollection& collection)
    : THashCollectionItem(collection)
{
}

TPictureCollectionItem::~TPictureCollectionItem()
{
    Finalize();
}

TPictureCollection& TPictureCollectionItem::Collection() const
{
    // The cast is unchecked, so an item must be constructed with a TPictureCollection.
    return static_cast<TPictureCollection&>(THashCollectionItem::Collection());
}

std::int32_t TPictureCollectionItem::Width() const
{
    // A pattern size of zero or less stands for the picture's own size along that axis.
    return PatternWidth > 0 ? PatternWidth : Picture.Width();
}

std::int32_t TPictureCollectionItem::Height() const
{
    return PatternHeight > 0 ? PatternHeight : Picture.Height();
}

const TPictureCollectionItemPattern* TPictureCollectionItem::PatternAt(std::int32_t index) const
{
    if (index < 0 || index >= PatternCount())
        return nullptr;
    return &patterns_[static_cast<std::size_t>(index)];
}

TRect TPictureCollectionItem::PatternRect(std::int32_t index) const
{
    const auto* p = PatternAt(index);
    return p ? p->Rect : TRect{};
}

TDirectDrawSurface* TPictureCollectionItem::PatternSurface(std::int32_t index) const
{
    const auto* p = PatternAt(index);
    return p ? p->Surface : nullptr;
}

void TPictureCollectionItem::SetTransparentColor(TColor color)
{
    if (color == transparentColor_)
        return;
    // Only existing surfaces are updated below; later ones take their key from this field in
    // MakeSurface.
    transparentColor_ = color;
    for (auto& surface : surfaces_) {
        try {
            surface->SetColorKey(surface->MatchColor(color));
        } catch (const Exception&) {
            // One surface that cannot take its key does not stop the others.
        }
    }
}

void TPictureCollectionItem::Finalize()
{
    if (!initialized_)
        return;
    initialized_ = false;
    // Patterns hold raw pointers to the surfaces, so they go first.
    patterns_.clear();
    surfaces_.clear();
}

// Only sets the flag, and leaves it false when the collection has no initialized display; the
// surfaces wait for Restore.
void TPictureCollectionItem::Initialize()
{
    Finalize();
    initialized_ = Collection().Initialized();
}

TDirectDrawSurface* TPictureCollectionItem::MakeSurface(int left, int top, int width, int height)
{
    TDXDraw* display = Collection().DXDraw();
    const TDIB* dib = Picture.DIB();
    if (!display || !display->BackSurface() || !dib)
        throw EDirectDrawSurfaceError(FormatMessage(Msg::CannotMade, Msg::Surface));
    auto surface = std::make_unique<TDirectDrawSurface>(
        width, height, display->BackSurface()->Format(), SystemMemory);
    // Converted a band at a time, so that the picture's own pixels and the surface stay the only
    // full-size copies, however large the picture (a small run-length block can describe a huge
    // one). The same conversion as MatchColor, so key-coloured pixels equal the key exactly.
    constexpr int bandPixels = 1 << 16;
    // A width of 640 gives bands of 65536 / 640 = 102 rows; a width of 100000 gives single rows in
    // two pieces, 65536 and 34464 pixels. The inner max avoids a division by zero for a zero
    // width.
    const int bandWidth = std::min(width, bandPixels);
    const int bandHeight = std::max(1, bandPixels / std::max(bandWidth, 1));
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(std::max(bandWidth, 0)) *
                                   static_cast<std::size_t>(bandHeight));
    for (int y = 0; y < height; y += bandHeight) {
        const int rows = std::min(bandHeight, height - y);
        for (int x = 0; x < width; x += bandWidth) {
            // ReadRGB packs its rows at the width it is given, so the narrower last piece must be
            // read and written with the same column count.
            const int columns = std::min(bandWidth, width - x);
            dib->ReadRGB(left + x, top + y, columns, rows, rgb.data());
            surface->WriteRGB(x, y, columns, rows, rgb.data());
        }
    }
    surface->SetColorKey(surface->MatchColor(transparentColor_));
    surfaces_.push_back(std::move(surface));
    // The vector holds owning pointers, so this address stays valid while more surfaces are added,
    // until surfaces_ is cleared.
    return surfaces_.back().get();
}

// Rebuilds everything from the picture in one of three ways: one pattern for the whole picture, a
// grid over one full-size surface with SystemMemory, or a grid over several tile surfaces.
// Patterns are numbered row by row, left to right. If MakeSurface throws, the item is left without
// patterns, so draws skip it until a later Restore succeeds.
void TPictureCollectionItem::Restore()
{
    // An item whose picture was emptied has nothing left to draw: its old patterns go too.
    if (Picture.Empty()) {
        patterns_.clear();
        surfaces_.clear();
        return;
    }
    if (!initialized_) {
        // Catches an item that missed the collection's Initialize, such as one whose Assign has
        // just finalized it.
        if (Collection().Initialized())
            Initialize();
        if (!initialized_)
            return;
    }
    patterns_.clear();
    surfaces_.clear();

    const int pw = Picture.Width(), ph = Picture.Height();
    const int w = Width(), h = Height();
    // A cell is one pattern plus the gap that follows it.
    const long long cellWidth = static_cast<long long>(w) + SkipWidth;
    const long long cellHeight = static_cast<long long>(h) + SkipHeight;

    // With the pattern size unset, or equal to the picture's, the skip values play no part.
    if (w == pw && h == ph) {
        patterns_.push_back({{0, 0, pw, ph}, MakeSurface(0, 0, pw, ph)});
        return;
    }
    // Cells of no width or height cannot be laid out; such an item simply has no patterns.
    if (cellWidth <= 0 || cellHeight <= 0 || w <= 0 || h <= 0)
        return;
    // The last pattern needs no gap after it, so one gap is added before dividing: width 98 with
    // patterns of 32 and a skip of 1 gives 99 / 33 = 3 columns, where 98 / 33 would give 2.
    const long long columns = (pw + SkipWidth) / cellWidth;
    const long long rows = (ph + SkipHeight) / cellHeight;
    // The picture is smaller than one pattern along some axis, so no pattern is made.
    if (columns <= 0 || rows <= 0) {
        if (SystemMemory)
            MakeSurface(0, 0, pw, ph);
        return;
    }

    auto cell = [&](long long c, long long r) {
        return Bounds(static_cast<int>(c * cellWidth), static_cast<int>(r * cellHeight), w, h);
    };
    if (SystemMemory) {
        // Every pattern shares this surface, so its rectangle is simply its place in the picture.
        TDirectDrawSurface* s = MakeSurface(0, 0, pw, ph);
        for (long long r = 0; r < rows; ++r)
            for (long long c = 0; c < columns; ++c)
                patterns_.push_back({cell(c, r), s});
        return;
    }

    // Tiles of whole cells, each about 512 pixels or less along both sides.
    const long long tileWidth =
        std::min((cellWidth + 511) / cellWidth * cellWidth, columns * cellWidth);
    // The smallest multiple of the cell height that reaches 512, capped at the grid: cells of 100
    // give 611 / 100 = 6 cells or 600 pixels, but only 400 when there are 4 rows. With skips of
    // zero or more, whole cells keep a pattern from crossing into the next tile.
    const long long tileHeight =
        std::min((cellHeight + 511) / cellHeight * cellHeight, rows * cellHeight);
    if (tileWidth == 0 || tileHeight == 0)
        return;
    // Rounded up so the tiles cover the whole picture: width 1000 with tiles of 600 needs 2, the
    // second clipped to 400. They are made row by row, the order the tile index below relies on.
    const long long tilesAcross = (pw + tileWidth - 1) / tileWidth;
    const long long tilesDown = (ph + tileHeight - 1) / tileHeight;
    for (long long ty = 0; ty < tilesDown; ++ty)
        for (long long tx = 0; tx < tilesAcross; ++tx)
            MakeSurface(static_cast<int>(tx * tileWidth), static_cast<int>(ty * tileHeight),
                        static_cast<int>(std::min(tileWidth, pw - tx * tileWidth)),
                        static_cast<int>(std::min(tileHeight, ph - ty * tileHeight)));
    for (long long r = 0; r < rows; ++r) {
        for (long long c = 0; c < columns; ++c) {
            // With cells of 100 and tiles of 600, column 7 starts at 700, which is tile 1 across
            // and x 100 inside it.
            const long long px = c * cellWidth, py = r * cellHeight;
            const std::size_t tile =
                static_cast<std::size_t>(px / tileWidth + (py / tileHeight) * tilesAcross);
            patterns_.push_back(
                {Bounds(static_cast<int>(px % tileWidth), static_cast<int>(py % tileHeight), w, h),
                 surfaces_[tile].get()});
        }
    }
}

// Another kind of item passes on its name only. Between picture items the name is not copied, so
// the caller sets it if wanted.
void TPictureCollectionItem::Assign(const THashCollectionItem& source)
{
    const auto* other = dynamic_cast<const TPictureCollectionItem*>(&source);
    if (!other) {
        THashCollectionItem::Assign(source);
        return;
    }
    // Finalize clears the flag, so it is remembered here to decide whether the surfaces are
    // rebuilt from the new picture.
    const bool wasInitialized = initialized_;
    Finalize();
    PatternHeight = other->PatternHeight;
    PatternWidth = other->PatternWidth;
    SkipHeight = other->SkipHeight;
    SkipWidth = other->SkipWidth;
    SystemMemory = other->SystemMemory;
    Transparent = other->Transparent;
    // Set directly, since no surface is left to update; Restore gives the new ones this key.
    transparentColor_ = other->transparentColor_;
    Picture.Assign(other->Picture);
    if (wasInitialized)
        Restore();
}

void TPictureCollectionItem::Draw(TDirectDrawSurface& dest, std::int32_t x, std::int32_t y,
                                  std::int32_t index)
{
    const auto* p = initialized_ ? PatternAt(index) : nullptr;
    if (p)
        dest.Draw(x, y, *p->Surface, p->Rect, Transparent);
}

void TPictureCollectionItem::DrawScaled(TDirectDrawSurface& dest, const TRect& destRect,
                                        std::int32_t index)
{
    const auto* p = initialized_ ? PatternAt(index) : nullptr;
    if (p && !destRect.IsEmpty())
        dest.StretchDraw(destRect, *p->Surface, p->Rect, Transparent);
}

// Shared frame of the blended and rotated draws: finds the pattern, locks both surfaces and hands
// their views to the operation. An alpha of zero or less returns before any locking, and nothing
// is drawn unless both locks hold.
template <class Operation>
void TPictureCollectionItem::SoftwareCopy(TDirectDrawSurface& dest, std::int32_t index,
                                          std::int32_t alpha, const Operation& operation)
{
    const auto* p = initialized_ ? PatternAt(index) : nullptr;
    if (!p || alpha <= 0)
        return;
    const TSurfaceLock target(dest);
    const TSurfaceLock source(*p->Surface);
    if (target && source)
        operation(target.View(), source.View(), p->Rect);
}

void TPictureCollectionItem::DrawBlended(TDirectDrawSurface& dest, const TRect& destRect,
                                         std::int32_t index, std::int32_t alpha)
{
    SoftwareCopy(dest, index, alpha,
                 [&](const TPixelView& target, const TPixelView& source, const TRect& pattern) {
                     DrawBlendedPixels(target, destRect, source, pattern, Transparent, alpha);
                 });
}

void TPictureCollectionItem::DrawRotated(TDirectDrawSurface& dest, std::int32_t x, std::int32_t y,
                                         std::int32_t width, std::int32_t height,
                                         std::int32_t index, double centerX, double centerY,
                                         std::int32_t angle)
{
    // Alpha 255 is passed for a rotation without a chosen alpha. The qualified call stays with
    // this class's version, whatever a derived class overrides.
    TPictureCollectionItem::DrawRotatedBlended(dest, x, y, width, height, index, centerX, centerY,
                                               angle, 255);
}

void TPictureCollectionItem::DrawRotatedBlended(TDirectDrawSurface& dest, std::int32_t x,
                                                std::int32_t y, std::int32_t width,
                                                std::int32_t height, std::int32_t index,
                                                double centerX, double centerY, std::int32_t angle,
                                                std::int32_t alpha)
{
    SoftwareCopy(dest, index, alpha,
                 [&](const TPixelView& target, const TPixelView& source, const TRect& pattern) {
                     DrawRotatedPixels(target, x, y, width, height, source, pattern, centerX,
                                       centerY, angle, Transparent, alpha);
                 });
}

TPictureCollection::~TPictureCollection()
{
    // Destroys the items while this class's members still exist; the base destructor would do it
    // only after they are gone.
    Clear();
}

TPictureCollectionItem& TPictureCollection::Find(std::string_view name) const
{
    const int index = IndexOf(name);
    if (index < 0)
        throw EPictureCollectionError(FormatMessage(Msg::ImageNotFound, name));
    return Items(index);
}

bool TPictureCollection::Initialized() const
{
    // Asks the display each time, so the answer follows its current state.
    return dxDraw_ && dxDraw_->Initialized();
}

void TPictureCollection::Initialize(TDXDraw* display)
{
    // Items drop the surfaces made for the earlier display before the new one is bound.
    Finalize();
    dxDraw_ = display;
    if (!Initialized())
        throw EPictureCollectionError(
            FormatMessage(Msg::CannotInitialized, Msg::PictureCollectionClass));
    for (int i = 0; i < Count(); ++i)
        Items(i).Initialize();
}

void TPictureCollection::Finalize()
{
    // The guard unbinds the display on leaving the function, even by an exception, and only after
    // the loop has run.
    struct Unbind {
        TDXDraw*& display;
        ~Unbind() { display = nullptr; }
    } unbind{dxDraw_};
    for (int i = 0; i < Count(); ++i)
        Items(i).Finalize();
}

void TPictureCollection::Restore()
{
    for (int i = 0; i < Count(); ++i)
        Items(i).Restore();
}

void TPictureCollection::Assign(const TPictureCollection& source)
{
    // From itself: clearing first would empty the source too.
    if (&source == this)
        return;
    Clear();
    for (int i = 0; i < source.Count(); ++i) {
        TPictureCollectionItem& item = Add();
        // Needed because the item's own Assign leaves the name alone.
        item.SetName(source.Items(i).Name());
        item.Assign(source.Items(i));
    }
}

void TPictureCollection::ReadColorTable(std::span<const std::uint8_t> bytes)
{
    // Checked before the first entry is written, so a block of the wrong size leaves the table
    // unchanged.
    if (bytes.size() != ColorTable.size() * 4)
        throw EReadError(std::string(Msg::StreamRead));
    for (std::size_t i = 0; i < ColorTable.size(); ++i)
        ColorTable[i] = LoadLittleEndian32(bytes.data() + 4 * i);
}

std::vector<std::uint8_t> TPictureCollection::WriteColorTable() const
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(ColorTable.size() * 4);
    // Lowest byte first, as ReadColorTable expects: 0x00112233 is written as 33 22 11 00.
    for (std::uint32_t c : ColorTable)
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<std::uint8_t>(c >> (8 * b)));
    return bytes;
}
