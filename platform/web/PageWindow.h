#pragma once

#include "platform/WindowBackend.h"

#include <functional>

// The game's window inside a page: the real window underneath does everything, but its error
// box is shown in the page, and whoever wants to may look at every frame presented.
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
    bool Present(const TPixelView& frame) override;
    TPixelView LendFrame(int width, int height, const TPixelFormat& format,
                         TFrameBorrower& borrower) override
    {
        return window_.LendFrame(width, height, format, borrower);
    }
    void ReturnFrame(TFrameBorrower& borrower) override { window_.ReturnFrame(borrower); }
    void ShowError(std::string_view caption, std::string_view text) override;

private:
    TWindowBackend& window_;
};
