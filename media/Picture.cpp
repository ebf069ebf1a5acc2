/*
 * Holds one graphic and replaces it as a whole: a block's class name picks an empty graphic, which
 * reads its own data before it takes the old one's place.
 */
#include "media/Picture.h"

#include "media/ByteReader.h"
#include "media/Dib.h"

#include <algorithm>

void TPicture::Assign(const TPicture& source)
{
    if (&source == this)
        return;
    graphic_ = source.graphic_ ? source.graphic_->Clone() : nullptr;
}

const TDIB* TPicture::DIB() const
{
    return dynamic_cast<const TDIB*>(graphic_.get());
}

std::unique_ptr<TGraphic> TPicture::CreateGraphic(std::span<const std::uint8_t> className)
{
    // The one registered class; names compare exactly, letter case included.
    const std::string_view dib = TDIB::StoredClassName;
    if (std::equal(className.begin(), className.end(), dib.begin(), dib.end(),
                   [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
        return std::make_unique<TDIB>();
    return nullptr;
}

void TPicture::ReadData(std::span<const std::uint8_t> block)
{
    TByteReader reader(block);
    // A length byte of 4 and the letters TDIB leave the reader at the first byte of the DIB
    // header.
    const std::uint8_t nameLength = reader.U8();
    auto graphic = CreateGraphic(reader.Take(nameLength));
    if (!graphic) {
        graphic_.reset();
        return;
    }
    graphic->ReadData(reader);
    graphic_ = std::move(graphic);
}
