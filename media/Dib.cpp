#include "media/Dib.h"

#include "core/Exception.h"
#include "core/Messages.h"
#include "media/ByteReader.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <optional>

namespace {
constexpr std::uint32_t CompressionNone = 0;
constexpr std::uint32_t CompressionRle8 = 1;
constexpr std::uint32_t CompressionRle4 = 2;
constexpr std::uint32_t CompressionBitFields = 3;

[[noreturn]] void Invalid()
{
    throw EInvalidGraphic(std::string(Msg::InvalidDIB));
}

// The fields of either stored header that the rest of the reading needs.
struct TStoredHeader {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    int BitCount = 0;
    std::uint32_t Compression = CompressionNone;
    std::uint32_t ImageSize = 0;
    std::uint32_t ColorsUsed = 0;
    bool Os2 = false;
};

// DIB data without a single byte has no header: it stands for an empty picture.
std::optional<TStoredHeader> ReadHeader(TByteReader& reader)
{
    std::array<std::uint8_t, 4> sizeBytes{};
    const std::size_t got = reader.ReadUpTo(sizeBytes);
    if (got == 0)
        return std::nullopt;
    if (got < sizeBytes.size())
        Invalid();
    const std::uint32_t headerSize = TByteReader::LE32(sizeBytes.data());

    TStoredHeader h;
    if (headerSize == 12) {
        TByteReader header(reader.Take(8));
        h.Width = header.U16();
        h.Height = header.U16();
        header.U16(); // planes
        h.BitCount = header.U16();
        h.Os2 = true;
    } else if (headerSize == 40) {
        TByteReader header(reader.Take(36));
        h.Width = header.I32();
        h.Height = header.I32();
        header.U16(); // planes
        h.BitCount = header.U16();
        h.Compression = header.U32();
        h.ImageSize = header.U32();
        header.Skip(8); // resolutions
        h.ColorsUsed = header.U32();
    } else {
        Invalid();
    }
    return h;
}

struct TChannelMasks {
    std::uint32_t Red = 0, Green = 0, Blue = 0;
};

// The stored masks with bit fields; otherwise the usual places for the depth.
TChannelMasks ReadMasks(TByteReader& reader, const TStoredHeader& h)
{
    if (h.Compression == CompressionBitFields) {
        TByteReader masks(reader.Take(12));
        TChannelMasks m;
        m.Red = masks.U32();
        m.Green = masks.U32();
        m.Blue = masks.U32();
        return m;
    }
    if (h.BitCount == 16)
        return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

// Every entry the header announces is passed over, so the pixels are found after the table
// however long it is; the whole table is checked against the block before any entry is read.
// Only as many entries as the depth can index are kept; those the table lacks stay black.
void ReadColorTable(TByteReader& reader, const TStoredHeader& h, std::span<TRGBQuad, 256> table)
{
    std::uint32_t count = h.ColorsUsed;
    if (count == 0 && h.BitCount <= 8)
        count = 1u << h.BitCount;
    const std::size_t entrySize = h.Os2 ? 3 : 4;
    TByteReader entries(reader.Take(std::uint64_t{count} * entrySize));
    const std::uint32_t kept = h.BitCount <= 8 ? std::min(count, 1u << h.BitCount) : 0;
    for (std::uint32_t i = 0; i < kept; ++i) {
        TRGBQuad& q = table[i];
        q.Blue = entries.U8();
        q.Green = entries.U8();
        q.Red = entries.U8();
        if (!h.Os2)
            entries.U8();
    }
}

void CheckBitCount(int bitCount)
{
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return;
    default:
        throw EInvalidGraphicOperation(FormatMessage(Msg::InvalidDIBBitCount, bitCount));
    }
}

// Width of a mask that is one contiguous run of set bits; 0 for an empty mask or one with gaps.
int RunWidth(std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const std::uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0 ? std::popcount(run) : 0;
}

struct TChannelPlaces {
    TChannelLayout Layout;
    TChannelShifts Shifts;
};

// Each channel must be one run of bits inside the pixel, no two sharing a bit, with the widths
// the depth allows (5-5-5 or 5-6-5 at 16 bits, 8-8-8 otherwise). Indexed pixels have no
// channels, so there the masks only have to be well formed.
TChannelPlaces CheckPixelFormat(const TChannelMasks& m, int bitCount)
{
    const TChannelLayout layout{RunWidth(m.Red), RunWidth(m.Green), RunWidth(m.Blue)};
    const bool widthsOk =
        bitCount == 16 ? (layout == TChannelLayout{5, 5, 5} || layout == TChannelLayout{5, 6, 5})
                       : layout == TChannelLayout{8, 8, 8};
    const bool apart = (m.Red & m.Green) == 0 && (m.Red & m.Blue) == 0 && (m.Green & m.Blue) == 0;
    const int pixelBits = bitCount > 8 ? bitCount : 32;
    const std::uint64_t outside = ~((std::uint64_t{1} << pixelBits) - 1);
    if (!widthsOk || !apart || ((m.Red | m.Green | m.Blue) & outside) != 0)
        throw EInvalidGraphicOperation(std::string(Msg::InvalidDIBPixelFormat));
    return {layout, {std::countr_zero(m.Red), std::countr_zero(m.Green), std::countr_zero(m.Blue)}};
}

struct TGeometry {
    int Width = 0;
    int Height = 0;
    std::size_t RowSize = 0;
    bool TopDown = false;
};

TGeometry CheckGeometry(const TStoredHeader& h)
{
    // A negative width, or a height whose absolute value does not fit, describes no picture.
    if (h.Width < 0 || h.Height == INT32_MIN)
        Invalid();
    const bool topDown = h.Height < 0;
    const std::int64_t height = topDown ? -h.Height : h.Height;
    const std::uint64_t rowSize = (static_cast<std::uint64_t>(h.Width) * h.BitCount + 31) / 32 * 4;
    if (height != 0 && rowSize > TDIB::MaxPixelBytes / static_cast<std::uint64_t>(height))
        throw EOutOfResources(FormatMessage(Msg::CannotMade, Msg::DIB));
    return {static_cast<int>(h.Width), static_cast<int>(height), static_cast<std::size_t>(rowSize),
            topDown};
}

// Rows arrive bottom-up, or top-down with a negative height; either way they are held bottom-up.
std::vector<std::uint8_t> ReadPixelRows(TByteReader& reader, const TGeometry& g)
{
    const std::size_t rowSize = g.RowSize;
    const std::size_t height = static_cast<std::size_t>(g.Height);
    auto rows = reader.Take(rowSize * height);
    std::vector<std::uint8_t> pixels(rows.size());
    // A zero width leaves no rows to move, however many the height claims.
    if (g.TopDown && rowSize > 0) {
        for (std::size_t y = 0; y < height; ++y)
            std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(y * rowSize), rowSize,
                        pixels.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * rowSize));
    } else {
        std::copy(rows.begin(), rows.end(), pixels.begin());
    }
    return pixels;
}

// Run-length data only makes sense at its own depth, and cannot be expanded from nothing.
std::vector<std::uint8_t> ReadRunLengthData(TByteReader& reader, const TStoredHeader& h)
{
    if ((h.Compression == CompressionRle8 ? 8 : 4) != h.BitCount || h.ImageSize == 0)
        Invalid();
    auto data = reader.Take(h.ImageSize);
    return {data.begin(), data.end()};
}

// Channel value of the given bit count (5 or 6) widened to 8 bits by repeating its top bits.
template <int Bits> std::uint32_t Widen(std::uint32_t value)
{
    return (value << (8 - Bits)) | (value >> (2 * Bits - 8));
}

// 16-bit pixels with 5-bit red and blue; the green width is fixed per loop so that widening
// costs no branch per pixel.
template <int GreenBits>
void Read16(const std::uint8_t* row, std::size_t x0, std::size_t n, TChannelShifts s,
            std::uint32_t* out)
{
    constexpr std::uint32_t greenMask = (1u << GreenBits) - 1;
    for (std::size_t i = 0, x = x0; i < n; ++i, ++x) {
        const std::uint32_t v = row[2 * x] | (std::uint32_t{row[2 * x + 1]} << 8);
        const std::uint32_t r = Widen<5>((v >> s.Red) & 0x1F);
        const std::uint32_t g = Widen<GreenBits>((v >> s.Green) & greenMask);
        const std::uint32_t b = Widen<5>((v >> s.Blue) & 0x1F);
        out[i] = (r << 16) | (g << 8) | b;
    }
}

// An 8-8-8 pixel with its channels at the given places, as 0x00RRGGBB.
std::uint32_t PlaceChannels(std::uint32_t v, const TChannelShifts& s)
{
    return (((v >> s.Red) & 0xFF) << 16) | (((v >> s.Green) & 0xFF) << 8) | ((v >> s.Blue) & 0xFF);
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
    const std::optional<TStoredHeader> header = ReadHeader(reader);
    if (!header) {
        *this = TDIB();
        return;
    }
    const TStoredHeader& h = *header;
    const TChannelMasks masks = ReadMasks(reader, h);
    TDIB dib;
    ReadColorTable(reader, h, dib.colorTable_);
    CheckBitCount(h.BitCount);
    const TChannelPlaces format = CheckPixelFormat(masks, h.BitCount);
    const TGeometry geometry = CheckGeometry(h);
    dib.layout_ = format.Layout;
    dib.shifts_ = format.Shifts;
    dib.width_ = geometry.Width;
    dib.height_ = geometry.Height;
    dib.bitCount_ = h.BitCount;
    dib.rowSize_ = geometry.RowSize;

    if (h.Compression == CompressionNone || h.Compression == CompressionBitFields) {
        dib.pixels_ = ReadPixelRows(reader, geometry);
    } else if (h.Compression == CompressionRle8 || h.Compression == CompressionRle4) {
        dib.compressed_ = ReadRunLengthData(reader, h);
        dib.expanded_ = false;
        dib.topDownRle_ = geometry.TopDown;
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
    case 16:
        if (layout_.Green == 6)
            Read16<6>(row, x0, n, shifts_, out);
        else
            Read16<5>(row, x0, n, shifts_, out);
        break;
    // Channels at their usual places keep the plain byte loops; other places are gathered.
    case 24:
        if (shifts_ == TChannelShifts{}) {
            for (std::size_t i = 0, x = x0; i < n; ++i, ++x)
                out[i] = (std::uint32_t{row[3 * x + 2]} << 16) |
                         (std::uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
        } else {
            for (std::size_t i = 0, x = x0; i < n; ++i, ++x)
                out[i] = PlaceChannels(row[3 * x] | (std::uint32_t{row[3 * x + 1]} << 8) |
                                           (std::uint32_t{row[3 * x + 2]} << 16),
                                       shifts_);
        }
        break;
    default:
        if (shifts_ == TChannelShifts{}) {
            for (std::size_t i = 0, x = x0; i < n; ++i, ++x)
                out[i] = TByteReader::LE32(row + 4 * x) & 0x00FFFFFF;
        } else {
            for (std::size_t i = 0, x = x0; i < n; ++i, ++x)
                out[i] = PlaceChannels(TByteReader::LE32(row + 4 * x), shifts_);
        }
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
