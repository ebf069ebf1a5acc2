#pragma once

#include "platform/WindowBackend.h"

#include <csignal>
#include <memory>

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

// The real window on SDL's video subsystem. Construction fails with a clear message when no
// display can be reached. While it exists, SIGINT and SIGTERM arrive as a close request.
class TSdlWindow final : public TWindowBackend {
public:
    TSdlWindow();
    ~TSdlWindow() override;

    TPixelFormat DesktopFormat() const override { return desktop_; }
    void CreateWindow(const TWindowSettings& settings) override;
    void ShowWindow() override;
    void HideWindow() override;
    void DestroyWindow() override;
    bool WindowCreated() const override { return window_ != nullptr; }
    bool PollEvent(TWindowEvent& event) override;
    void WaitEvent() override;
    bool IsForeground() const override;
    bool Present(const TPixelView& frame) override;
    void ShowError(std::string_view caption, std::string_view text) override;

private:
    struct DestroySdlWindow {
        void operator()(SDL_Window* window) const;
    };
    struct FreeSdlSurface {
        void operator()(SDL_Surface* surface) const;
    };

    bool Translate(const SDL_Event& event, TWindowEvent& out) const;

    TPixelFormat desktop_;
    struct sigaction oldInt_ {
    }, oldTerm_{};
    std::unique_ptr<SDL_Window, DestroySdlWindow> window_;
    // A surface over the last presented frame's pixels (it does not own them).
    std::unique_ptr<SDL_Surface, FreeSdlSurface> wrapper_;
};
