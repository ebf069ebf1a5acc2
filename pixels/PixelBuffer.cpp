/*
 * Creates pixel buffers in a fixed set of layouts and converts between colours and pixel values.
 * Make matches the requested format to a stored layout, allocates zeroed rows and derives each
 * channel's shift and width, which MapRGB and GetRGB then use; 8-bit buffers go through the
 * palette instead. The pixels may move into lent memory and back, with bits_ and pitch_ naming the
 * current place while home_ keeps owning the original block.
 */
#include "pixels/PixelBuffer.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>

namespace {

// Shared by the allocation, the matching delete and the check on lent memory; the first two must
// agree.
constexpr std::size_t Alignment = 64;

// Bytes is the storage per pixel, so 12-bit and 15-bit formats take 2. A palette layout leaves its
// masks 0.
struct TStoredLayout {
    int Bytes = 0;
    bool Palette = false;
    std::uint32_t R = 0, G = 0, B = 0;
};

constexpr TStoredLayout Rgb(int bytes, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return {bytes, false, r, g, b};
}

bool Masks(const TPixelFormat& f, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return f.RMask == r && f.GMask == g && f.BMask == b;
}

// The stored layout of a format, or nothing when no buffer holds it. Masks that match no layout
// of their depth are refused, except at 24 bits where the red mask alone picks the byte order.
std::optional<TStoredLayout> StoredLayoutOf(const TPixelFormat& f)
{
    switch (f.BitCount) {
    case 8:
        return TStoredLayout{1, true, 0, 0, 0};
    case 12:
        if (f.RMask == 0 || Masks(f, 0x0F00, 0x00F0, 0x000F))
            return Rgb(2, 0x0F00, 0x00F0, 0x000F);
        if (Masks(f, 0x000F, 0x00F0, 0x0F00))
            return Rgb(2, 0x000F, 0x00F0, 0x0F00);
        return std::nullopt;
    case 15:
        // Without masks, depth 15 means 5-5-5, so this must be settled before falling through,
        // where a zero red mask would select 5-6-5. With masks, both depths accept the same
        // layouts.
        if (f.RMask == 0)
            return Rgb(2, 0x7C00, 0x03E0, 0x001F);
        [[fallthrough]];
    case 16:
        if (f.RMask == 0 || Masks(f, 0xF800, 0x07E0, 0x001F) || Masks(f, 0x003F, 0x07C0, 0xF800))
            return Rgb(2, 0xF800, 0x07E0, 0x001F);
        if (Masks(f, 0x7C00, 0x03E0, 0x001F))
            return Rgb(2, 0x7C00, 0x03E0, 0x001F);
        if (Masks(f, 0x001F, 0x03E0, 0x7C00))
            return Rgb(2, 0x001F, 0x03E0, 0x7C00);
        if (Masks(f, 0x001F, 0x07E0, 0xF800))
            return Rgb(2, 0x001F, 0x07E0, 0xF800);
        return std::nullopt;
    case 24:
        if (f.RMask == 0 || f.RMask == 0x00FF0000)
            return Rgb(3, 0x00FF0000, 0x0000FF00, 0x000000FF);
        if (f.RMask == 0x000000FF)
            return Rgb(3, 0x000000FF, 0x0000FF00, 0x00FF0000);
        return std::nullopt;
    case 32:
        if (f.RMask == 0 || Masks(f, 0x00FF0000, 0x0000FF00, 0x000000FF))
            return Rgb(4, 0x00FF0000, 0x0000FF00, 0x000000FF);
        if (Masks(f, 0xFF000000, 0x00FF0000, 0x0000FF00))
            return Rgb(4, 0xFF000000, 0x00FF0000, 0x0000FF00);
        if (Masks(f, 0x000000FF, 0x0000FF00, 0x00FF0000))
            return Rgb(4, 0x000000FF, 0x0000FF00, 0x00FF0000);
        if (Masks(f, 0x0000FF00, 0x00FF0000, 0xFF000000))
            return Rgb(4, 0x0000FF00, 0x00FF0000, 0xFF000000);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

void TPixelBuffer::TFreeAligned::operator()(std::uint8_t* p) const
{
    ::operator delete[](p, std::align_val_t(Alignment));
}

std::unique_ptr<TPixelBuffer> TPixelBuffer::Make(int width, int height, const TPixelFormat& format)
{
    const std::optional<TStoredLayout> layout = StoredLayoutOf(format);
    if (!layout || width <= 0 || height <= 0)
        return nullptr;
    // Rounds the row up to a multiple of 4: five pixels of 3 bytes take 15, so the pitch is 16.
    // The product is formed in 64 bits because it may exceed an int.
    const long long pitch = (static_cast<long long>(width) * layout->Bytes + 3) & ~3LL;
    // The pitch is kept as an int, and the whole block must stay within the range of pointer
    // differences; larger sizes are refused before anything is allocated.
    if (pitch > INT_MAX || static_cast<unsigned long long>(pitch) * static_cast<unsigned>(height) >
                               static_cast<unsigned long long>(PTRDIFF_MAX))
        return nullptr;
    const std::size_t size = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
    auto* bits = static_cast<std::uint8_t*>(
        ::operator new[](size, std::align_val_t(Alignment), std::nothrow));
    if (!bits)
        return nullptr;
    std::memset(bits, 0, size);

    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<TPixelBuffer> buffer(new TPixelBuffer);
    buffer->home_.reset(bits);
    buffer->bits_ = bits;
    buffer->width_ = width;
    buffer->height_ = height;
    buffer->pitch_ = buffer->homePitch_ = static_cast<int>(pitch);
    // The format is kept as the caller gave it, zero masks included, while the channels below come
    // from the matched layout.
    buffer->format_ = format;
    buffer->palette_ = layout->Palette;
    // Counts the zero bits below the mask and then the ones in it: 0x07E0 gives shift 5 and 6
    // bits. The mask of a palette buffer is 0 and has no lowest set bit to find, so it is left
    // out.
    const auto channel = [](std::uint32_t mask) {
        TChannelBits c{mask, 0, 0};
        if (mask) {
            while (!((mask >> c.Shift) & 1))
                ++c.Shift;
            while (c.Shift + c.Bits < 32 && ((mask >> (c.Shift + c.Bits)) & 1))
                ++c.Bits;
        }
        return c;
    };
    buffer->red_ = channel(layout->R);
    buffer->green_ = channel(layout->G);
    buffer->blue_ = channel(layout->B);
    return buffer;
}

// Frees only the home block; lent memory stays with its lender.
TPixelBuffer::~TPixelBuffer() = default;

TPixelView TPixelBuffer::View(std::uint32_t colorKey) const
{
    return {bits_, pitch_, width_, height_, format_, colorKey};
}

void CopyRows(const TPixelView& from, const TPixelView& to)
{
    // Only the pixels of a row are copied, not its padding, so the two pitches may differ. The
    // rows must not overlap, as memcpy requires.
    const auto rowBytes = static_cast<std::size_t>(from.Width) * from.Format.BytesPerPixel();
    for (int y = 0; y < from.Height; ++y)
        std::memcpy(to.Row(y), from.Row(y), rowBytes);
}

void TPixelBuffer::MoveRowsTo(std::uint8_t* bits, int pitch)
{
    TPixelView to = View(0);
    to.Bits = bits;
    to.Pitch = pitch;
    // The copy reads through the current address and pitch, so it has to finish before they are
    // replaced. The colour key plays no part in it.
    CopyRows(View(0), to);
    bits_ = bits;
    pitch_ = pitch;
}

bool TPixelBuffer::MoveTo(std::uint8_t* bits, int pitch)
{
    // The pitch need only hold the pixels of one row; padding to 4 bytes is not demanded of lent
    // memory.
    if (!bits || pitch < width_ * format_.BytesPerPixel() ||
        reinterpret_cast<std::uintptr_t>(bits) % Alignment != 0)
        return false;
    if (bits != bits_)
        MoveRowsTo(bits, pitch);
    return true;
}

void TPixelBuffer::MoveHome()
{
    // Skips copying the block onto itself. Otherwise the lent memory must still be readable, since
    // the pixels are fetched from it.
    if (!AtHome())
        MoveRowsTo(home_.get(), homePitch_);
}

std::uint32_t TPixelBuffer::MapRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) const
{
    if (!palette_) {
        const auto put = [](std::uint8_t v, const TChannelBits& c) {
            // Keeps the top bits of the value: red 200 in a 5-bit channel at shift 11 becomes 25,
            // stored as 0xC800.
            return (static_cast<std::uint32_t>(v) >> (8 - c.Bits)) << c.Shift;
        };
        return put(r, red_) | put(g, green_) | put(b, blue_);
    }
    // The largest possible distance is 3 x 255 x 255 = 195075, so entry 0 always replaces this
    // start value. The strict comparison below keeps the first of equally near entries.
    unsigned smallest = ~0u;
    std::uint32_t pixel = 0;
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        const int dr = entries_[i].R - r, dg = entries_[i].G - g, db = entries_[i].B - b;
        const auto distance = static_cast<unsigned>(dr * dr + dg * dg + db * db);
        if (distance < smallest) {
            pixel = i;
            if (distance == 0)
                break;
            smallest = distance;
        }
    }
    return pixel;
}

void TPixelBuffer::GetRGB(std::uint32_t pixel, std::uint8_t& r, std::uint8_t& g,
                          std::uint8_t& b) const
{
    if (palette_) {
        if (pixel < entries_.size()) {
            r = entries_[pixel].R;
            g = entries_[pixel].G;
            b = entries_[pixel].B;
        } else {
            r = g = b = 0;
        }
        return;
    }
    // A 5-bit value of 25 widens to 25 x 255 / 31 = 205, so a colour that went through MapRGB as
    // 200 does not come back exactly. The full value 31 does reach 255.
    const auto widen = [pixel](const TChannelBits& c) {
        const std::uint32_t max = (1u << c.Bits) - 1;
        return static_cast<std::uint8_t>(((pixel & c.Mask) >> c.Shift) * 255 / max);
    };
    r = widen(red_);
    g = widen(green_);
    b = widen(blue_);
}

void TPixelBuffer::SetPaletteEntry(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    if (!palette_ || index < 0 || index >= static_cast<int>(entries_.size()))
        return;
    // Changes only later colour lookups; pixels already stored keep their index and so show the
    // new colour.
    entries_[static_cast<std::size_t>(index)] = {r, g, b};
}
