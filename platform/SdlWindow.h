#pragma once

#include "platform/WindowBackend.h"

// The real window on SDL's video subsystem. Construction fails with a clear message when no
// display can be reached.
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
    bool Translate(const void* sdlEvent, TWindowEvent& event) const;

    TPixelFormat desktop_;
    void* window_ = nullptr;  // SDL_Window*
    void* wrapper_ = nullptr; // SDL_Surface* over the last presented frame's pixels
};
