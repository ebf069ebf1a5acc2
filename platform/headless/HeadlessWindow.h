#pragma once

#include "platform/WindowBackend.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <vector>

// The window without a screen: an offscreen frame buffer of a chosen desktop depth, a queue of
// events fed by the caller, and the error box on standard error. It counts as the foreground
// window unless told otherwise.
class THeadlessWindow final : public TWindowBackend {
public:
    explicit THeadlessWindow(int desktopBitCount = 32);

    TPixelFormat DesktopFormat() const override { return format_; }
    void CreateWindow(const TWindowSettings& settings) override;
    void ShowWindow() override { visible_ = true; }
    void HideWindow() override { visible_ = false; }
    void DestroyWindow() override
    {
        created_ = false;
        visible_ = false;
    }
    bool WindowCreated() const override { return created_; }
    bool PollEvent(TWindowEvent& event) override;
    void WaitEvent() override {}
    bool WaitEventTimeout(int) override { return !events_.empty(); }
    bool IsForeground() const override { return foreground_; }
    bool Present(const TPixelView& frame) override;
    void ShowError(std::string_view caption, std::string_view text) override;

    void PushEvent(const TWindowEvent& event) { events_.push_back(event); }
    void SetForeground(bool foreground) { foreground_ = foreground; }
    bool Visible() const { return visible_; }
    const TWindowSettings& Settings() const { return settings_; }

    // The last frame presented, in the desktop format (empty before the first), and its size.
    const std::vector<std::uint8_t>& Frame() const { return frame_; }
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    int PresentCount() const { return presentCount_; }
    // The last frame as 8-bit RGB triples, rows top-down.
    std::vector<std::uint8_t> FrameRGB() const;

    // Error box texts, in order; also written to standard error.
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    TPixelFormat format_;
    TWindowSettings settings_;
    bool created_ = false, visible_ = false, foreground_ = true;
    std::deque<TWindowEvent> events_;
    std::vector<std::uint8_t> frame_;
    int frameWidth_ = 0, frameHeight_ = 0, presentCount_ = 0;
    std::vector<std::string> errors_;
};

TPixelFormat DesktopFormatForDepth(int bitCount);
