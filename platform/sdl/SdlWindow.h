#pragma once

#include "pixels/ScaledPicture.h"
#include "pixels/ShownFrame.h"
#include "platform/FitMode.h"
#include "platform/PicturePlacement.h"
#include "platform/PresentPacer.h"
#include "platform/RendererChoice.h"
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
struct SDL_Rect;
union SDL_Event;
class TGpuPicture;

// How the window shows the 640 x 480 frame.
struct TSdlWindowOptions {
    int Scale = 1;           // the window at Scale times the client size, if the screen has room
    bool Fullscreen = false; // at start; Alt+Enter and F11 switch
    TFitMode Fit = TFitMode::Integer;
    TRendererChoice Renderer = TRendererChoice::Auto;
    int FrameWidth = 640, FrameHeight = 480; // the client size the scale multiplies
};

// The real window on SDL's video subsystem. Construction fails with a clear message when no
// display can be reached. Quit signals (QuitSignals.h) arrive as a close request.
//
// The picture: with scale 1 and no fullscreen the frame is shown 1:1, and the window lends the
// memory of its picture (SDL's window surface, shared with the X server) so that a frame drawn
// there is shown without a copy. Else the
// window is `scale` times the client size; there and in fullscreen (on desktop resolution) the
// frame fills it as the fit mode says (platform/PicturePlacement.h), on black bars painted once
// per size, and only the picture's rectangle is updated. Alt+Enter and F11 switch fullscreen on
// and off. With a graphics card (or when asked) the GPU scales instead (TGpuPicture).
//
// Every frame is drawn, but at most one per refresh of the display is shown (TPresentPacer):
// the others would never be seen. A frame left waiting is shown by the window's own wait.
class TSdlWindow final : public TWindowBackend {
public:
    explicit TSdlWindow(const TSdlWindowOptions& options = {});
    ~TSdlWindow() override;

    // Every frame shown, whatever the display's refresh (for measuring the game's own speed).
    void SetPresentEveryFrame(bool on) { pacer_.SetEveryFrame(on); }
    // The scale the window takes: the one asked for, or the largest that fits the screen's
    // usable area (told once on standard error when smaller).
    int Scale() const { return scale_; }
    // "software", or the GPU renderer's driver once the window exists.
    std::string RendererDescription() const;
    // The window's title from now on (shown outside the picture, so no frame changes).
    void SetTitle(const std::string& title);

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
    void ReadRefreshRate();
    bool Scaled() const { return scale_ > 1 || fullscreen_; }
    int MaxFactor() const { return fullscreen_ ? LargestFactor : scale_; }
    bool Show(const TPixelView& frame, bool lent);
    void Keep(const TPixelView& frame);
    void ShowWaitingFrame();
    bool WaitPlain(std::chrono::nanoseconds time);
    void ReadRealSize();
    SDL_Surface* Surface(int& width, int& height);
    bool PresentScaled(const TPixelView& frame, SDL_Surface& target, int width, int height);
    bool PresentCopy(const TPixelView& frame);
    void GiveBack();

    TPixelFormat desktop_;
    TSdlKeyBindings keys_;
    int scale_ = 1;
    bool fullscreen_ = false;
    TFitMode fit_ = TFitMode::Integer;
    TRendererChoice rendererChoice_ = TRendererChoice::Auto;
    // The bars around the picture are painted at the next present (a new surface, size or
    // place, or the window exposed).
    bool barsDue_ = true;
    const SDL_Surface* surface_ = nullptr;
    int surfaceW_ = 0, surfaceH_ = 0;
    // The window's real size, asked again after each window event.
    bool sizeDue_ = true;
    int realW_ = 0, realH_ = 0;
    TPicturePlacement placed_;
    TPictureScaler scaler_;
    // What the scaled picture on the screen shows, so that only changed rows are sent again.
    TShownFrame shown_;
    std::vector<SDL_Rect> updates_;
    TPresentPacer pacer_;
    // The frame waiting for its refresh: in the lent memory, or kept here (also a frame kept
    // while the memory it was drawn in goes away).
    bool waitingLent_ = false;
    std::vector<std::uint8_t> waiting_;
    TPixelView waitingView_;
    std::unique_ptr<TGpuPicture> gpu_;
    std::unique_ptr<SDL_Window, DestroySdlWindow> window_;
    std::optional<TEventWait> eventWait_;
    // A surface over the last presented frame's pixels (it does not own them).
    std::unique_ptr<SDL_Surface, FreeSdlSurface> wrapper_;
    // Who draws in the window surface's memory, and where that memory is.
    TFrameBorrower* borrower_ = nullptr;
    const void* lent_ = nullptr;
    TPixelView lentView_;
};
