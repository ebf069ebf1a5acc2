#include "platform/headless/HeadlessWindow.h"

#include "core/Exception.h"
#include "pixels/PixelIo.h"

#include <cstring>
#include <iostream>

TPixelFormat DesktopFormatForDepth(int bitCount)
{
    switch (bitCount) {
    case 16:
        return TPixelFormat::Rgb565();
    case 24:
        return TPixelFormat::Rgb24();
    case 32:
        return TPixelFormat::Rgb888();
    default:
        throw Exception("unsupported desktop depth " + std::to_string(bitCount));
    }
}

THeadlessWindow::THeadlessWindow(int desktopBitCount)
    : format_(DesktopFormatForDepth(desktopBitCount))
{
}

void THeadlessWindow::CreateWindow(const TWindowSettings& settings)
{
    settings_ = settings;
    created_ = true;
}

bool THeadlessWindow::PollEvent(TWindowEvent& event)
{
    if (events_.empty())
        return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

bool THeadlessWindow::Present(const TPixelView& frame)
{
    if (!created_)
        return false;
    const std::size_t rowBytes =
        static_cast<std::size_t>(frame.Width) * frame.Format.BytesPerPixel();
    frame_.resize(rowBytes * frame.Height);
    for (int y = 0; y < frame.Height; ++y)
        std::memcpy(frame_.data() + rowBytes * y, frame.Row(y), rowBytes);
    frameWidth_ = frame.Width;
    frameHeight_ = frame.Height;
    ++presentCount_;
    return true;
}

std::vector<std::uint8_t> THeadlessWindow::FrameRGB() const
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(frameWidth_) * frameHeight_ * 3);
    const int bpp = format_.BytesPerPixel();
    auto widen = [](std::uint32_t pixel, std::uint32_t mask) -> std::uint8_t {
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const std::uint32_t max = mask >> shift;
        return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
    };
    WithPixelIo(bpp, [&]<typename TIo>(TIo) {
        for (std::size_t i = 0; i + bpp <= frame_.size(); i += bpp) {
            const std::uint32_t pixel = TIo::Load(frame_.data() + i);
            rgb.push_back(widen(pixel, format_.RMask));
            rgb.push_back(widen(pixel, format_.GMask));
            rgb.push_back(widen(pixel, format_.BMask));
        }
    });
    return rgb;
}

void THeadlessWindow::ShowError(std::string_view caption, std::string_view text)
{
    errors_.emplace_back(text);
    std::cerr << caption << ": " << text << '\n';
}
