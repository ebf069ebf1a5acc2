#pragma once

#include "pixels/PixelBuffer.h"
#include "platform/WindowBackend.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

// The window without a screen: an offscreen picture of a chosen desktop depth, a queue of events
// fed by the caller, and the error box on standard error. It counts as the foreground window
// unless told otherwise. Like the real window it lends its picture's memory, so that a display
// drawing there presents without a copy.
class THeadlessWindow final : public TWindowBackend {
public:
    explicit THeadlessWindow(int desktopBitCount = 32);

    TPixelFormat DesktopFormat() const override { return format_; }
    void CreateWindow(const TWindowSettings& settings) override;
    void ShowWindow() override { visible_ = true; }
    void HideWindow() override { visible_ = false; }
    void DestroyWindow() override;
    bool WindowCreated() const override { return created_; }
    bool PollEvent(TWindowEvent& event) override;
    void WaitEvent() override {}
    bool WaitEventFor(std::chrono::nanoseconds) override { return !events_.empty(); }
    bool IsForeground() const override { return foreground_; }
    bool Present(const TPixelView& frame) override;
    TPixelView LendFrame(int width, int height, const TPixelFormat& format,
                         TFrameBorrower& borrower) override;
    void ReturnFrame(TFrameBorrower& borrower) override;
    void ShowError(std::string_view caption, std::string_view text) override;

    void PushEvent(const TWindowEvent& event) { events_.push_back(event); }
    void SetForeground(bool foreground) { foreground_ = foreground; }
    bool Visible() const { return visible_; }
    const TWindowSettings& Settings() const { return settings_; }

    // What the window shows, in the desktop format (empty before the first present): its
    // picture memory as it stands, and a copy of its rows without padding.
    TPixelView Picture() const;
    std::vector<std::uint8_t> Frame() const;
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    int PresentCount() const { return presentCount_; }
    // The last frame as 8-bit RGB triples, rows top-down.
    std::vector<std::uint8_t> FrameRGB() const;

    // As when a real window's picture changes size: a lent picture is given back, and the next
    // frame goes into new memory.
    void ReplacePicture();
    bool Lent() const { return borrower_ != nullptr; }

    // Error box texts, in order; also written to standard error.
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    void GiveBack();

    TPixelFormat format_;
    TWindowSettings settings_;
    bool created_ = false, visible_ = false, foreground_ = true;
    std::deque<TWindowEvent> events_;
    std::unique_ptr<TPixelBuffer> picture_;
    TFrameBorrower* borrower_ = nullptr;
    int frameWidth_ = 0, frameHeight_ = 0, presentCount_ = 0;
    std::vector<std::string> errors_;
};

TPixelFormat DesktopFormatForDepth(int bitCount);
