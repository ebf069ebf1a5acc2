#include "media/Dib.h"

#include "core/Exception.h"
#include "core/Messages.h"
#include "media/ByteReader.h"

#include <algorithm>
#include <climits>

namespace {
constexpr std::uint32_t CompressionNone = 0;
constexpr std::uint32_t CompressionRle8 = 1;
constexpr std::uint32_t CompressionRle4 = 2;
constexpr std::uint32_t CompressionBitFields = 3;

[[noreturn]] void Invalid()
{
    throw EInvalidGraphic(std::string(Msg::InvalidDIB));
}

// Consecutive set bits from the mask's lowest set bit; where the run sits does not matter.
int ChannelBits(std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    while ((mask & 1) == 0)
        mask >>= 1;
    int bits = 0;
    while (mask & 1) {
        ++bits;
        mask >>= 1;
    }
    return bits;
}

// Channel value of the given bit count widened to 8 bits by repeating its top bits.
std::uint32_t Widen(std::uint32_t value, int bits)
{
    switch (bits) {
    case 5:
        return (value << 3) | (value >> 2);
    case 6:
        return (value << 2) | (value >> 4);
    default:
        return value;
    }
}

std::uint32_t QuadToRGB(const TRGBQuad& q)
{
    return (std::uint32_t{q.Red} << 16) | (std::uint32_t{q.Green} << 8) | q.Blue;
}
} // namespace

std::unique_ptr<TGraphic> TDIB::Clone() const
{
    return std::make_unique<TDIB>(*this);
}

void TDIB::LoadFromBytes(std::span<const std::uint8_t> data)
{
    TByteReader reader(data);
    ReadData(reader);
}

void TDIB::ReadData(TByteReader& reader)
{
    TDIB dib;

    std::array<std::uint8_t, 4> sizeBytes{};
    const std::size_t got = reader.ReadUpTo(sizeBytes);
    if (got == 0) {
        *this = TDIB();
        return;
    }
    if (got < sizeBytes.size())
        Invalid();
    const std::uint32_t headerSize = TByteReader::LE32(sizeBytes.data());

    std::int64_t width = 0;
    std::int64_t height = 0;
    int bitCount = 0;
    std::uint32_t compression = CompressionNone;
    std::uint32_t imageSize = 0;
    std::uint32_t colorsUsed = 0;
    bool os2 = false;
    if (headerSize == 12) {
        TByteReader header(reader.Take(8));
        width = header.U16();
        height = header.U16();
        header.U16(); // planes
        bitCount = header.U16();
        os2 = true;
    } else if (headerSize == 40) {
        TByteReader header(reader.Take(36));
        width = header.I32();
        height = header.I32();
        header.U16(); // planes
        bitCount = header.U16();
        compression = header.U32();
        imageSize = header.U32();
        header.Skip(8); // resolutions
        colorsUsed = header.U32();
    } else {
        Invalid();
    }

    if (compression == CompressionBitFields) {
        TByteReader masks(reader.Take(12));
        dib.layout_.Red = ChannelBits(masks.U32());
        dib.layout_.Green = ChannelBits(masks.U32());
        dib.layout_.Blue = ChannelBits(masks.U32());
    } else if (bitCount == 16) {
        dib.layout_ = {5, 5, 5};
    }

    std::uint32_t colorCount = colorsUsed;
    if (colorCount == 0 && bitCount <= 8)
        colorCount = 1u << bitCount;
    colorCount = std::min<std::uint32_t>(colorCount, 256);
    const std::size_t entrySize = os2 ? 3 : 4;
    TByteReader table(reader.Take(std::uint64_t{colorCount} * entrySize));
    // A table longer than the depth needs is read and dropped; entries it lacks stay black.
    const std::uint32_t kept = bitCount <= 8 ? std::min(colorCount, 1u << bitCount) : 0;
    for (std::uint32_t i = 0; i < colorCount; ++i) {
        TRGBQuad q;
        q.Blue = table.U8();
        q.Green = table.U8();
        q.Red = table.U8();
        if (!os2)
            table.U8();
        if (i < kept)
            dib.colorTable_[i] = q;
    }

    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        throw EInvalidGraphicOperation(FormatMessage(Msg::InvalidDIBBitCount, bitCount));
    }
    const TChannelLayout l = dib.layout_;
    const bool layoutOk = bitCount == 16
                              ? (l == TChannelLayout{5, 5, 5} || l == TChannelLayout{5, 6, 5})
                              : l == TChannelLayout{8, 8, 8};
    if (!layoutOk)
        throw EInvalidGraphicOperation(std::string(Msg::InvalidDIBPixelFormat));

    // A negative width, or a height whose absolute value does not fit, describes no picture.
    if (width < 0 || height == INT32_MIN)
        Invalid();
    const bool topDown = height < 0;
    height = topDown ? -height : height;
    const std::uint64_t rowSize = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
    if (height != 0 && rowSize > MaxPixelBytes / static_cast<std::uint64_t>(height))
        throw EOutOfResources(FormatMessage(Msg::CannotMade, Msg::DIB));
    const std::size_t pixelBytes = static_cast<std::size_t>(rowSize * height);
    dib.width_ = static_cast<int>(width);
    dib.height_ = static_cast<int>(height);
    dib.bitCount_ = bitCount;
    dib.rowSize_ = static_cast<std::size_t>(rowSize);

    if (compression == CompressionNone || compression == CompressionBitFields) {
        auto rows = reader.Take(pixelBytes);
        dib.pixels_.resize(pixelBytes);
        // A zero width leaves no rows to move, however many the height claims.
        if (topDown && rowSize > 0) {
            for (std::int64_t y = 0; y < height; ++y)
                std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(y * rowSize), rowSize,
                            dib.pixels_.begin() +
                                static_cast<std::ptrdiff_t>((height - 1 - y) * rowSize));
        } else {
            std::copy(rows.begin(), rows.end(), dib.pixels_.begin());
        }
    } else if (compression == CompressionRle8 || compression == CompressionRle4) {
        // Run-length data only makes sense at its own depth, and cannot be expanded from nothing.
        if ((compression == CompressionRle8 ? 8 : 4) != bitCount || imageSize == 0)
            Invalid();
        auto data = reader.Take(imageSize);
        dib.compressed_.assign(data.begin(), data.end());
        dib.expanded_ = false;
        dib.topDownRle_ = topDown;
    } else {
        Invalid();
    }
    *this = std::move(dib);
}

std::span<const TRGBQuad> TDIB::ColorTable() const
{
    if (bitCount_ == 0 || bitCount_ > 8)
        return {};
    return std::span<const TRGBQuad>(colorTable_).first(std::size_t{1} << bitCount_);
}

std::span<const std::uint8_t> TDIB::Pixels() const
{
    if (!expanded_)
        Expand();
    return pixels_;
}

void TDIB::Expand() const
{
    pixels_.assign(rowSize_ * static_cast<std::size_t>(height_), 0);
    if (bitCount_ == 8)
        ExpandRle8();
    else
        ExpandRle4();
    expanded_ = true;
}

// The run-length rules of the bitmap standard, made total: runs and literal pixels past the
// right edge are dropped, a delta or line end past the last line ends the picture, and data that
// stops early leaves the remaining pixels at index 0. Every step consumes input, so it ends.
namespace {
template <typename PutPixel> class TRleCursor {
public:
    TRleCursor(int width, int height, PutPixel put) : width_(width), height_(height), put_(put) {}

    bool Done() const { return y_ >= height_; }
    void Put(int index)
    {
        if (x_ < width_ && y_ < height_)
            put_(x_++, y_, index);
    }
    // Pixels that would land past the right edge need not be visited one by one.
    int Room() const { return width_ - x_; }
    void EndOfLine()
    {
        x_ = 0;
        ++y_;
    }
    void Delta(int dx, int dy)
    {
        x_ = static_cast<int>(std::min<std::int64_t>(std::int64_t{x_} + dx, width_));
        y_ = static_cast<int>(std::min<std::int64_t>(std::int64_t{y_} + dy, height_));
    }

private:
    int width_, height_;
    int x_ = 0, y_ = 0;
    PutPixel put_;
};

template <typename Cursor, typename Literal, typename Run>
void DecodeRle(std::span<const std::uint8_t> d, Cursor& c, Literal literal, Run run,
               std::size_t (*literalBytes)(int))
{
    std::size_t i = 0;
    while (i + 1 < d.size() && !c.Done()) {
        const int count = d[i];
        const std::uint8_t value = d[i + 1];
        i += 2;
        if (count > 0) {
            run(c, std::min(count, c.Room()), value);
            continue;
        }
        if (value == 0) {
            c.EndOfLine();
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (i + 1 >= d.size())
                return;
            c.Delta(d[i], d[i + 1]);
            i += 2;
        } else {
            const std::size_t bytes = literalBytes(value);
            const std::size_t have = std::min(bytes, d.size() - i);
            literal(c, d.subspan(i, have), value);
            if (have < bytes)
                return;
            i += (bytes + 1) & ~std::size_t{1};
        }
    }
}
} // namespace

void TDIB::ExpandRle8() const
{
    std::uint8_t* pixels = pixels_.data();
    const std::size_t rowSize = rowSize_;
    const int height = height_;
    const bool topDown = topDownRle_;
    auto put = [=](int x, int y, int index) {
        const int row = topDown ? height - 1 - y : y;
        pixels[static_cast<std::size_t>(row) * rowSize + static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>(index);
    };
    TRleCursor cursor(width_, height_, put);
    auto run = [](auto& c, int n, std::uint8_t value) {
        for (int k = 0; k < n; ++k)
            c.Put(value);
    };
    auto literal = [](auto& c, std::span<const std::uint8_t> bytes, int) {
        for (std::uint8_t b : bytes)
            c.Put(b);
    };
    DecodeRle(compressed_, cursor, literal, run, [](int n) { return static_cast<std::size_t>(n); });
}

void TDIB::ExpandRle4() const
{
    std::uint8_t* pixels = pixels_.data();
    const std::size_t rowSize = rowSize_;
    const int height = height_;
    const bool topDown = topDownRle_;
    auto put = [=](int x, int y, int index) {
        const int row = topDown ? height - 1 - y : y;
        std::uint8_t& b =
            pixels[static_cast<std::size_t>(row) * rowSize + static_cast<std::size_t>(x / 2)];
        b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | index)
                    : static_cast<std::uint8_t>((b & 0x0F) | (index << 4));
    };
    TRleCursor cursor(width_, height_, put);
    auto run = [](auto& c, int n, std::uint8_t value) {
        for (int k = 0; k < n; ++k)
            c.Put((k & 1) ? value & 0x0F : value >> 4);
    };
    auto literal = [](auto& c, std::span<const std::uint8_t> bytes, int count) {
        for (int k = 0; k < count && static_cast<std::size_t>(k / 2) < bytes.size(); ++k) {
            const std::uint8_t b = bytes[static_cast<std::size_t>(k / 2)];
            c.Put((k & 1) ? b & 0x0F : b >> 4);
        }
    };
    DecodeRle(compressed_, cursor, literal, run,
              [](int n) { return static_cast<std::size_t>((n + 1) / 2); });
}

void TDIB::ReadRow(int y, int left, int width, const std::uint32_t* lut, std::uint32_t* out) const
{
    const std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(height_ - 1 - y) * rowSize_;
    const std::size_t x0 = static_cast<std::size_t>(left);
    const std::size_t n = static_cast<std::size_t>(width);
    switch (bitCount_) {
    case 1:
        for (std::size_t i = 0, x = x0; i < n; ++i, ++x)
            out[i] = lut[(row[x / 8] >> (7 - x % 8)) & 1];
        break;
    case 4:
        for (std::size_t i = 0, x = x0; i < n; ++i, ++x)
            out[i] = lut[(row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F];
        break;
    case 8:
        for (std::size_t i = 0; i < n; ++i)
            out[i] = lut[row[x0 + i]];
        break;
    case 16: {
        const int g = layout_.Green;
        for (std::size_t i = 0, x = x0; i < n; ++i, ++x) {
            const std::uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
            const std::uint32_t r = Widen((v >> (5 + g)) & 0x1F, 5);
            const std::uint32_t gr = Widen((v >> 5) & ((1u << g) - 1), g);
            const std::uint32_t b = Widen(v & 0x1F, 5);
            out[i] = (r << 16) | (gr << 8) | b;
        }
        break;
    }
    case 24:
        for (std::size_t i = 0, x = x0; i < n; ++i, ++x)
            out[i] = (std::uint32_t{row[3 * x + 2]} << 16) | (std::uint32_t{row[3 * x + 1]} << 8) |
                     row[3 * x];
        break;
    default:
        for (std::size_t i = 0, x = x0; i < n; ++i, ++x)
            out[i] = TByteReader::LE32(row + 4 * x) & 0x00FFFFFF;
        break;
    }
}

void TDIB::ReadRGB(int left, int top, int width, int height, std::uint32_t* out) const
{
    if (width <= 0 || height <= 0)
        return;
    Pixels();
    std::array<std::uint32_t, 256> lut{};
    for (std::size_t i = 0; i < ColorTable().size(); ++i)
        lut[i] = QuadToRGB(colorTable_[i]);
    // Clip in 64 bits so that no rectangle, however placed, overflows.
    const std::int64_t x0 = std::clamp<std::int64_t>(left, 0, width_);
    const std::int64_t x1 = std::clamp<std::int64_t>(std::int64_t{left} + width, 0, width_);
    for (int r = 0; r < height; ++r) {
        std::uint32_t* line = out + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
        const std::int64_t y = std::int64_t{top} + r;
        if (y < 0 || y >= height_ || x0 >= x1) {
            std::fill_n(line, width, 0u);
            continue;
        }
        std::fill_n(line, x0 - left, 0u);
        ReadRow(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1 - x0), lut.data(),
                line + (x0 - left));
        std::fill(line + (x1 - left), line + width, 0u);
    }
}
