#pragma once

#include "platform/WindowBackend.h"
#include "platform/sdl/EventWait.h"
#include "platform/sdl/SdlKeyBindings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

// The real window on SDL's video subsystem. Construction fails with a clear message when no
// display can be reached. Quit signals (QuitSignals.h) arrive as a close request.
//
// The picture: with scale 1 and no fullscreen the frame is shown 1:1, and the window lends the
// memory of its picture (SDL's window surface, shared with the X server) so that a frame drawn
// there is shown without a copy. Else the
// window is `scale` times the client size and shows the frame pixel-doubled; fullscreen (on
// desktop resolution) shows it at the largest whole scale that fits, centred on black. Alt+Enter
// and F11 switch fullscreen on and off.
class TSdlWindow final : public TWindowBackend {
public:
    explicit TSdlWindow(int scale = 1, bool fullscreen = false);
    ~TSdlWindow() override;

    TPixelFormat DesktopFormat() const override { return desktop_; }
    void CreateWindow(const TWindowSettings& settings) override;
    void ShowWindow() override;
    void HideWindow() override;
    void DestroyWindow() override;
    bool WindowCreated() const override { return window_ != nullptr; }
    bool PollEvent(TWindowEvent& event) override;
    void WaitEvent() override;
    bool WaitEventFor(std::chrono::nanoseconds time) override;
    bool IsForeground() const override;
    bool Present(const TPixelView& frame) override;
    TPixelView LendFrame(int width, int height, const TPixelFormat& format,
                         TFrameBorrower& borrower) override;
    void ReturnFrame(TFrameBorrower& borrower) override;
    void ShowError(std::string_view caption, std::string_view text) override;

    // The player's keys: which switch fullscreen, and the codes key messages report.
    void SetKeyBindings(const TSdlKeyBindings& keys) { keys_ = keys; }
    // Told the new state after each switch of fullscreen.
    std::function<void(bool fullscreen)> FullscreenChanged;

private:
    struct DestroySdlWindow {
        void operator()(SDL_Window* window) const;
    };
    struct FreeSdlSurface {
        void operator()(SDL_Surface* surface) const;
    };

    bool Translate(const SDL_Event& event, TWindowEvent& out);
    void ToggleFullscreen();
    bool PresentScaled(const TPixelView& frame, SDL_Surface& target);
    bool PresentCopy(const TPixelView& frame);
    void GiveBack();

    TPixelFormat desktop_;
    TSdlKeyBindings keys_;
    int scale_ = 1;
    bool fullscreen_ = false;
    // The window surface and size the black border was last painted for.
    const void* paintedFor_ = nullptr;
    int paintedW_ = 0, paintedH_ = 0;
    std::unique_ptr<SDL_Window, DestroySdlWindow> window_;
    std::optional<TEventWait> eventWait_;
    // A surface over the last presented frame's pixels (it does not own them).
    std::unique_ptr<SDL_Surface, FreeSdlSurface> wrapper_;
    // Who draws in the window surface's memory, and where that memory is.
    TFrameBorrower* borrower_ = nullptr;
    const void* lent_ = nullptr;
    // A frame kept while the memory it was drawn in goes away.
    std::vector<std::uint8_t> kept_;
};
