#pragma once

#include "pixels/ScaledPicture.h"
#include "platform/WindowBackend.h"
#include "platform/web/BrowserPage.h"

#include <cstdint>
#include <functional>
#include <vector>

// The game's window inside a page: the real window underneath does the rest, but the picture
// is drawn on the page's canvas by the window itself, at the desktop's `aspect` fit for the room
// the page gives it (PagePictureArea, in device pixels) and by the desktop's scaler, so a
// screen's pixels are the desktop's for the same size; its error box is shown in the page, and
// whoever wants to may look at every frame presented.
class TPageWindow final : public TWindowBackend {
public:
    explicit TPageWindow(TWindowBackend& window) : window_(window) {}

    // Sees each frame before it is shown (a replay hashes them).
    std::function<void(const TPixelView& frame)> OnPresent;
    // Driven by a script, as a headless replay: the window counts as the foreground one, and
    // the page's keys and focus changes do not reach the game, so a run is the same whatever
    // happens in the page.
    bool Scripted = false;

    TPixelFormat DesktopFormat() const override { return window_.DesktopFormat(); }
    void CreateWindow(const TWindowSettings& settings) override;
    void ShowWindow() override { window_.ShowWindow(); }
    void HideWindow() override { window_.HideWindow(); }
    void DestroyWindow() override { window_.DestroyWindow(); }
    bool WindowCreated() const override { return window_.WindowCreated(); }
    bool PollEvent(TWindowEvent& event) override;
    void WaitEvent() override { window_.WaitEvent(); }
    bool WaitEventFor(std::chrono::nanoseconds time) override { return window_.WaitEventFor(time); }
    bool IsForeground() const override { return Scripted || window_.IsForeground(); }
    // Keeps the frame for ShowOnPage (a 32-bit one; others the real window shows as it can).
    bool Present(const TPixelView& frame) override;
    // The game draws in its own memory: the window keeps a copy of each frame presented.
    TPixelView LendFrame(int, int, const TPixelFormat&, TFrameBorrower&) override { return {}; }
    void ReturnFrame(TFrameBorrower&) override {}
    void ShowError(std::string_view caption, std::string_view text) override;

    // Draws the frame presented last on the page, if it has not been yet: once per browser
    // frame, since the frames presented between two would never be seen.
    void ShowOnPage();

private:
    TWindowBackend& window_;
    TPictureScaler scaler_;
    // The last frame presented (32-bit XRGB, rows without gaps) and whether it is shown.
    std::vector<std::uint32_t> frame_;
    int frameWidth_ = 0, frameHeight_ = 0;
    bool due_ = false;
    TPageArea shownArea_;
    // The picture as the canvas takes it: R, G, B, A bytes.
    std::vector<std::uint32_t> picture_;
};
