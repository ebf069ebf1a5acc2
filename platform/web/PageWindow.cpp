#include "platform/web/PageWindow.h"

#include "platform/PicturePlacement.h"
#include "platform/web/BrowserPage.h"

#include <cstring>

namespace {
// 32-bit XRGB (the frame's) to the canvas's R, G, B, A bytes, opaque, in place.
void ToCanvasBytes(std::vector<std::uint32_t>& pixels)
{
    for (std::uint32_t& p : pixels)
        p = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}
} // namespace

void TPageWindow::CreateWindow(const TWindowSettings& settings)
{
    window_.CreateWindow(settings);
    SetPageTitle(settings.Caption);
}

bool TPageWindow::PollEvent(TWindowEvent& event)
{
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
    if (!due_)
        return;
    due_ = false;
    TPixelView frame{reinterpret_cast<std::uint8_t*>(frame_.data()),
                     frameWidth_ * 4,
                     frameWidth_,
                     frameHeight_,
                     TPixelFormat::Rgb888(),
                     0};
    const TPageArea area = PagePictureArea();
    TPicturePlacement at = WholeScale(frameWidth_, frameHeight_, 1);
    if (area.Width > 0 && area.Height > 0)
        at = PlacePicture(frameWidth_, frameHeight_, area.Width, area.Height, TFitMode::Aspect,
                          LargestFactor);
    if (at.Width <= 0 || at.Height <= 0)
        return;
    at.Left = at.Top = 0;
    picture_.resize(static_cast<std::size_t>(at.Width) * static_cast<std::size_t>(at.Height));
    if (at.Width == frameWidth_ && at.Height == frameHeight_) {
        picture_.assign(frame_.begin(), frame_.end());
    } else {
        const TPixelView target{reinterpret_cast<std::uint8_t*>(picture_.data()),
                                at.Width * 4,
                                at.Width,
                                at.Height,
                                TPixelFormat::Rgb888(),
                                0};
        scaler_.Draw(frame, target, at);
    }
    ToCanvasBytes(picture_);
    ShowPagePicture(reinterpret_cast<const std::uint8_t*>(picture_.data()), at.Width, at.Height);
}

void TPageWindow::ShowError(std::string_view caption, std::string_view text)
{
    ShowPageError(caption, text);
}
