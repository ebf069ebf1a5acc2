#pragma once

#include "media/Graphic.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// One colour table entry as stored: blue, green, red, reserved.
struct TRGBQuad {
    std::uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
    friend constexpr bool operator==(const TRGBQuad&, const TRGBQuad&) = default;
};

// Bit counts of the channels of a 16-, 24- or 32-bit pixel.
struct TChannelLayout {
    int Red = 8, Green = 8, Blue = 8;
    friend constexpr bool operator==(const TChannelLayout&, const TChannelLayout&) = default;
};

// Where each channel of a 16-, 24- or 32-bit pixel starts: the position of its lowest bit.
// The defaults are the usual places of 8-8-8 pixels.
struct TChannelShifts {
    int Red = 16, Green = 8, Blue = 0;
    friend constexpr bool operator==(const TChannelShifts&, const TChannelShifts&) = default;
};

// A device-independent bitmap as a picture block carries it. Pixels are held as bottom-up rows
// padded to 4 bytes; run-length data stays compressed until the pixels are first needed.
class TDIB : public TGraphic {
public:
    static constexpr std::string_view StoredClassName = "TDIB";
    // Largest pixel section the platform is asked for; anything larger "cannot be made".
    static constexpr std::uint64_t MaxPixelBytes = std::uint64_t{1} << 28;

    std::string_view ClassName() const override { return StoredClassName; }
    std::unique_ptr<TGraphic> Clone() const override;
    // Reads DIB data (header, masks, colour table, pixels); on failure *this is unchanged.
    void ReadData(TByteReader& reader) override;
    void LoadFromBytes(std::span<const std::uint8_t> data);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return width_ == 0 || height_ == 0; }
    int BitCount() const { return bitCount_; }
    TChannelLayout Layout() const { return layout_; }
    // Bytes per stored row, padding included.
    std::size_t RowSize() const { return rowSize_; }
    // 2 to the power of the bit count entries for 8 bits or fewer, none above.
    std::span<const TRGBQuad> ColorTable() const;

    // True while run-length data waits to be expanded.
    bool Compressed() const { return !compressed_.empty() && !expanded_; }
    // The stored rows, bottom row first; expands run-length data on first use.
    std::span<const std::uint8_t> Pixels() const;

    // Pixels of the given rectangle as 0x00RRGGBB, row by row from its top (y 0 is the picture's
    // top row); positions outside the picture give 0. out holds width x height values.
    void ReadRGB(int left, int top, int width, int height, std::uint32_t* out) const;

private:
    void Expand() const;
    void ExpandRle8() const;
    void ExpandRle4() const;
    void ReadRow(int y, int left, int width, const std::uint32_t* lut, std::uint32_t* out) const;

    int width_ = 0;
    int height_ = 0;
    int bitCount_ = 0;
    bool topDownRle_ = false;
    TChannelLayout layout_;
    TChannelShifts shifts_;
    std::size_t rowSize_ = 0;
    std::array<TRGBQuad, 256> colorTable_{};
    std::vector<std::uint8_t> compressed_;
    mutable std::vector<std::uint8_t> pixels_;
    mutable bool expanded_ = true;
};
