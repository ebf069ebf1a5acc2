#include "platform/web/PageWindow.h"

#include "platform/PicturePlacement.h"
#include "platform/web/BrowserPage.h"

#include <algorithm>
#include <cstring>

namespace {
// The picture has at most this many pixels a side (a room of an 8K screen is drawn within it and
// widened by the browser): two such pictures stay within 100 MB of the program's memory.
constexpr int LargestSide = 4096;

// 32-bit XRGB (the frame's) to the canvas's R, G, B, A bytes, opaque, in place.
void ToCanvasBytes(std::vector<std::uint32_t>& pixels)
{
    for (std::uint32_t& p : pixels)
        p = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}
// 32-bit XRGB pixels in rows without gaps.
TPixelView View(std::vector<std::uint32_t>& pixels, int width, int height)
{
    return {reinterpret_cast<std::uint8_t*>(pixels.data()),
            width * 4,
            width,
            height,
            TPixelFormat::Rgb888(),
            0};
}
} // namespace

void TPageWindow::CreateWindow(const TWindowSettings& settings)
{
    window_.CreateWindow(settings);
    SetPageTitle(settings.Caption);
}

bool TPageWindow::PollEvent(TWindowEvent& event)
{
    // Events held back are still taken off the queue, so false means it is empty.
    while (window_.PollEvent(event))
        if (!Scripted || event.Type == TWindowEvent::Kind::Close ||
            event.Type == TWindowEvent::Kind::Expose)
            return true;
    return false;
}

bool TPageWindow::Present(const TPixelView& frame)
{
    if (OnPresent)
        OnPresent(frame);
    if (frame.Format != TPixelFormat::Rgb888() || frame.Width <= 0 || frame.Height <= 0)
        return window_.Present(frame);
    frameWidth_ = frame.Width;
    frameHeight_ = frame.Height;
    const auto width = static_cast<std::size_t>(frame.Width);
    frame_.resize(width * static_cast<std::size_t>(frame.Height));
    for (int y = 0; y < frame.Height; ++y)
        std::memcpy(frame_.data() + width * static_cast<std::size_t>(y), frame.Row(y), width * 4);
    due_ = true;
    return true;
}

void TPageWindow::ShowOnPage()
{
    // A new frame, or the last one again in a new room (the page resized while paused).
    const TPageArea area = PagePictureArea();
    if (frame_.empty() || (!due_ && area == shownArea_))
        return;
    due_ = false;
    shownArea_ = area;
    TPicturePlacement at = WholeScale(frameWidth_, frameHeight_, 1);
    if (area.Width > 0 && area.Height > 0)
        at = PlacePicture(frameWidth_, frameHeight_, std::min(area.Width, LargestSide),
                          std::min(area.Height, LargestSide), TFitMode::Aspect, LargestFactor);
    if (at.Width <= 0 || at.Height <= 0)
        return;
    at.Left = at.Top = 0;
    if (at.Width == frameWidth_ && at.Height == frameHeight_) {
        picture_ = frame_;
    } else {
        picture_.resize(static_cast<std::size_t>(at.Width) * static_cast<std::size_t>(at.Height));
        scaler_.Draw(View(frame_, frameWidth_, frameHeight_), View(picture_, at.Width, at.Height),
                     at);
    }
    ToCanvasBytes(picture_);
    ShowPagePicture(reinterpret_cast<const std::uint8_t*>(picture_.data()), at.Width, at.Height);
}

void TPageWindow::ShowError(std::string_view caption, std::string_view text)
{
    ShowPageError(caption, text);
}
