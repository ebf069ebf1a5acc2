#include "platform/sdl/SdlWindow.h"

#include "core/Exception.h"
#include "pixels/PixelBuffer.h"
#include "platform/InputBackend.h"
#include "platform/sdl/QuitSignals.h"
#include "platform/sdl/ScaledPicture.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <string>
#include <utility>

namespace {
TPixelFormat FormatFromSdl(Uint32 sdlFormat)
{
    int bpp = 32;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (!SDL_PixelFormatEnumToMasks(sdlFormat, &bpp, &r, &g, &b, &a) || bpp < 15 || !r)
        return TPixelFormat::Rgb888();
    if (bpp == 15)
        bpp = 16;
    if (bpp == 24 && SDL_BYTESPERPIXEL(sdlFormat) == 4)
        bpp = 32;
    return {bpp, r, g, b};
}
Uint32 SdlFormatOf(const TPixelFormat& format)
{
    return SDL_MasksToPixelFormatEnum(format.BitCount, format.RMask, format.GMask, format.BMask, 0);
}
} // namespace

void TSdlWindow::DestroySdlWindow::operator()(SDL_Window* window) const
{
    SDL_DestroyWindow(window);
}

void TSdlWindow::FreeSdlSurface::operator()(SDL_Surface* surface) const
{
    SDL_FreeSurface(surface);
}

TSdlWindow::TSdlWindow(int scale, bool fullscreen)
    : scale_(std::max(scale, 1)), fullscreen_(fullscreen)
{
    // The plain framebuffer path: on machines without a GPU the accelerated window surface goes
    // through a software OpenGL renderer that costs many times more per frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    const std::string advice = "; on a machine without a screen run the game under a virtual "
                               "one: xvfb-run -a ./volantis";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw Exception(std::string("no display can be opened (") + SDL_GetError() + ")" + advice);
    // Without a screen SDL quietly falls back to drivers that show nothing; only take them when
    // asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw Exception("no display can be opened (no X11 or Wayland display is set)" + advice);
    }
    SDL_DisplayMode mode;
    desktop_ = SDL_GetDesktopDisplayMode(0, &mode) == 0 ? FormatFromSdl(mode.format)
                                                        : TPixelFormat::Rgb888();
}

TSdlWindow::~TSdlWindow()
{
    DestroyWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void TSdlWindow::CreateWindow(const TWindowSettings& s)
{
    if (window_)
        return;
    Uint32 flags = SDL_WINDOW_HIDDEN | (s.Resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The stored position is for the 640 x 480 window; a larger one is centred on the screen so
    // that it is seen whole.
    const int left = scale_ > 1 ? SDL_WINDOWPOS_CENTERED : s.Left;
    const int top = scale_ > 1 ? SDL_WINDOWPOS_CENTERED : s.Top;
    window_.reset(SDL_CreateWindow(s.Caption.c_str(), left, top, s.ClientWidth * scale_,
                                   s.ClientHeight * scale_, flags));
    if (!window_)
        throw Exception(std::string("the window cannot be created: ") + SDL_GetError());
    eventWait_.emplace(window_.get());
}

void TSdlWindow::ShowWindow()
{
    if (window_) {
        SDL_ShowWindow(window_.get());
        SDL_RaiseWindow(window_.get());
    }
}

void TSdlWindow::HideWindow()
{
    if (window_)
        SDL_HideWindow(window_.get());
}

void TSdlWindow::DestroyWindow()
{
    GiveBack();
    eventWait_.reset();
    wrapper_.reset();
    window_.reset();
}

bool TSdlWindow::Translate(const SDL_Event& e, TWindowEvent& out)
{
    switch (e.type) {
    case SDL_QUIT:
        out.Type = TWindowEvent::Kind::Close;
        return true;
    case SDL_KEYDOWN: {
        const SDL_Keysym& key = e.key.keysym;
        const bool alt = (key.mod & KMOD_ALT) != 0;
        if (keys_.TogglesFullscreen(key.scancode, key.sym, alt)) {
            // The window's own key, not the game's: the picture is painted again at its new
            // size even while no tick runs.
            if (!e.key.repeat)
                ToggleFullscreen();
            out.Type = TWindowEvent::Kind::Expose;
            return true;
        }
        // Key messages name the generic Shift, Ctrl and Alt, not their left or right twin.
        const std::uint8_t vk = keys_.EventKey(key.scancode, key.sym, alt);
        if (!vk)
            return false;
        out.Type = TWindowEvent::Kind::KeyDown;
        out.Key = vk;
        const Uint16 mod = e.key.keysym.mod;
        out.Shift = static_cast<TShiftState>(
            ((mod & KMOD_SHIFT) ? ssShift : 0) | ((mod & KMOD_ALT) ? ssAlt : 0) |
            ((mod & KMOD_CTRL) ? ssCtrl : 0) | (e.key.repeat ? ssRepeat : 0));
        return true;
    }
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.Type = TWindowEvent::Kind::Activate;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.Type = TWindowEvent::Kind::Deactivate;
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            out.Type = TWindowEvent::Kind::Close;
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            out.Type = TWindowEvent::Kind::Expose;
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

bool TSdlWindow::PollEvent(TWindowEvent& event)
{
    if (TakeQuitRequest()) {
        event = {};
        event.Type = TWindowEvent::Kind::Close;
        return true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (Translate(e, event))
            return true;
    return false;
}

void TSdlWindow::WaitEvent()
{
    SDL_WaitEventTimeout(nullptr, 100);
}

bool TSdlWindow::WaitEventFor(std::chrono::nanoseconds time)
{
    if (QuitRequested())
        return true;
    if (eventWait_ && eventWait_->Usable())
        return eventWait_->WaitFor(time);
    // SDL's own wait counts whole milliseconds and may wake one late: it stops a millisecond
    // short, and the last stretch is a plain sleep.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
    if (ms >= 2)
        return SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<long long>(ms - 1, 1000))) !=
               0;
    if (SDL_PollEvent(nullptr))
        return true;
    if (time.count() > 0) {
        const timespec rest{0, static_cast<long>(time.count())};
        nanosleep(&rest, nullptr);
    }
    return false;
}

bool TSdlWindow::IsForeground() const
{
    return window_ && SDL_GetKeyboardFocus() == window_.get();
}

void TSdlWindow::ToggleFullscreen()
{
    if (!window_)
        return;
    const bool on = !fullscreen_;
    // The picture changes size: whoever draws in its memory moves out while it is still there.
    GiveBack();
    if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return;
    fullscreen_ = on;
    if (FullscreenChanged)
        FullscreenChanged(on);
}

bool TSdlWindow::PresentScaled(const TPixelView& frame, SDL_Surface& target)
{
    const TPicturePlacement at =
        PlaceFrame(frame.Width, frame.Height, target.w, target.h, fullscreen_ ? 64 : scale_);
    if (SDL_MUSTLOCK(&target) && SDL_LockSurface(&target) != 0)
        return false;
    // Black around the picture once for each new surface or size; the picture covers the rest.
    if (paintedFor_ != &target || paintedW_ != target.w || paintedH_ != target.h) {
        SDL_FillRect(&target, nullptr, SDL_MapRGB(target.format, 0, 0, 0));
        paintedFor_ = &target;
        paintedW_ = target.w;
        paintedH_ = target.h;
    }
    TPixelView view;
    view.Bits = static_cast<std::uint8_t*>(target.pixels);
    view.Pitch = target.pitch;
    view.Width = target.w;
    view.Height = target.h;
    view.Format = frame.Format;
    if (frame.Width * at.Factor <= target.w && frame.Height * at.Factor <= target.h)
        CopyScaled(frame, view, at);
    if (SDL_MUSTLOCK(&target))
        SDL_UnlockSurface(&target);
    return SDL_UpdateWindowSurface(window_.get()) == 0;
}

void TSdlWindow::GiveBack()
{
    lent_ = nullptr;
    if (TFrameBorrower* borrower = std::exchange(borrower_, nullptr))
        borrower->GiveBackFrame();
}

TPixelView TSdlWindow::LendFrame(int width, int height, const TPixelFormat& format,
                                 TFrameBorrower& borrower)
{
    GiveBack();
    if (!window_ || scale_ != 1 || fullscreen_)
        return {};
    SDL_Surface* target = SDL_GetWindowSurface(window_.get());
    if (!target || SDL_MUSTLOCK(target) || target->w != width || target->h != height ||
        target->format->format != SdlFormatOf(format))
        return {};
    borrower_ = &borrower;
    lent_ = target->pixels;
    return {static_cast<std::uint8_t*>(target->pixels), target->pitch, width, height, format, 0};
}

void TSdlWindow::ReturnFrame(TFrameBorrower& borrower)
{
    if (borrower_ == &borrower) {
        borrower_ = nullptr;
        lent_ = nullptr;
    }
}

bool TSdlWindow::Present(const TPixelView& frame)
{
    if (!window_)
        return false;
    if (borrower_ && frame.Bits == lent_) {
        // Drawn in the picture itself: only the update is left. SDL refuses it once the picture
        // has changed size; its memory then goes at the next SDL_GetWindowSurface, so the frame
        // is kept and the borrower moves out first.
        if (SDL_UpdateWindowSurface(window_.get()) == 0)
            return true;
        TPixelView kept = frame;
        kept.Pitch = frame.Width * frame.Format.BytesPerPixel();
        kept_.resize(static_cast<std::size_t>(kept.Pitch) * static_cast<std::size_t>(frame.Height));
        kept.Bits = kept_.data();
        CopyRows(frame, kept);
        GiveBack();
        return PresentCopy(kept);
    }
    // Another frame over the lent memory: the borrower moves out first.
    GiveBack();
    return PresentCopy(frame);
}

bool TSdlWindow::PresentCopy(const TPixelView& frame)
{
    SDL_Surface* target = SDL_GetWindowSurface(window_.get());
    if (!target)
        return false;
    const Uint32 fmt = SdlFormatOf(frame.Format);
    if ((scale_ > 1 || fullscreen_) && target->format->format == fmt)
        return PresentScaled(frame, *target);
    const SDL_Surface* wrapper = wrapper_.get();
    if (!wrapper || wrapper->pixels != frame.Bits || wrapper->w != frame.Width ||
        wrapper->h != frame.Height || wrapper->pitch != frame.Pitch ||
        wrapper->format->format != fmt) {
        wrapper_.reset();
        wrapper_.reset(SDL_CreateRGBSurfaceWithFormatFrom(frame.Bits, frame.Width, frame.Height,
                                                          frame.Format.BitCount, frame.Pitch, fmt));
        if (!wrapper_)
            return false;
    }
    if (scale_ > 1 || fullscreen_) {
        // A window surface in another format than the frame: SDL converts and stretches
        // (nearest neighbour as well).
        const TPicturePlacement at =
            PlaceFrame(frame.Width, frame.Height, target->w, target->h, fullscreen_ ? 64 : scale_);
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        SDL_Rect dst{at.Left, at.Top, frame.Width * at.Factor, frame.Height * at.Factor};
        if (SDL_BlitScaled(wrapper_.get(), nullptr, target, &dst) != 0)
            return false;
        return SDL_UpdateWindowSurface(window_.get()) == 0;
    }
    SDL_Rect dst{0, 0, frame.Width, frame.Height};
    if (SDL_BlitSurface(wrapper_.get(), nullptr, target, &dst) != 0)
        return false;
    return SDL_UpdateWindowSurface(window_.get()) == 0;
}

void TSdlWindow::ShowError(std::string_view caption, std::string_view text)
{
    const std::string c(caption), t(text);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, c.c_str(), t.c_str(), window_.get()) != 0)
        std::cerr << c << ": " << t << '\n';
}
