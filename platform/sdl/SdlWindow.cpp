#include "platform/sdl/SdlWindow.h"

#include "core/Exception.h"
#include "pixels/PixelBuffer.h"
#include "platform/InputBackend.h"
#include "platform/PicturePlacement.h"
#include "platform/WindowPlacement.h"
#include "platform/sdl/GpuPicture.h"
#include "platform/sdl/QuitSignals.h"
#include "platform/sdl/SdlKeyMap.h"
#include "platform/sdl/WindowSize.h"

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

// Why SDL found no display: none named, or those named did not answer.
std::string UnreachableDisplays()
{
    const auto named = [](const char* variable) {
        const char* value = SDL_getenv(variable);
        return std::string(value ? value : "");
    };
    const std::string x11 = named("DISPLAY"), wayland = named("WAYLAND_DISPLAY");
    if (x11.empty() && wayland.empty())
        return "no X11 or Wayland display is set";
    if (wayland.empty())
        return "the X11 display " + x11 + " cannot be opened";
    if (x11.empty())
        return "the Wayland display " + wayland + " cannot be opened";
    return "neither the X11 display " + x11 + " nor the Wayland display " + wayland +
           " can be opened";
}

TPresentPacer::TTime Now()
{
    return std::chrono::steady_clock::now().time_since_epoch();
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

TSdlWindow::TSdlWindow(const TSdlWindowOptions& options)
    : scale_(std::max(options.Scale, 1)), fullscreen_(options.Fullscreen), fit_(options.Fit),
      rendererChoice_(options.Renderer)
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
        throw Exception("no display can be opened (" + UnreachableDisplays() + ")" + advice);
    }
    SDL_DisplayMode mode;
    desktop_ = SDL_GetDesktopDisplayMode(0, &mode) == 0 ? FormatFromSdl(mode.format)
                                                        : TPixelFormat::Rgb888();
    // A window larger than the screen goes partly off it, its title bar out of reach.
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(0, &area) == 0) {
        const int fits =
            ScaleThatFits(scale_, options.FrameWidth, options.FrameHeight, area.w, area.h);
        if (fits < scale_)
            std::cerr << "volantis: scale " << scale_ << " does not fit the screen (" << area.w
                      << " x " << area.h << " usable): scale " << fits << " is used\n";
        scale_ = fits;
    }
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
    // A software rasteriser is never taken for a graphics card unless asked for.
    const bool gpu = rendererChoice_ == TRendererChoice::Gpu ||
                     (rendererChoice_ == TRendererChoice::Auto && HardwareRendererAvailable());
    Uint32 flags = SDL_WINDOW_HIDDEN | (s.Resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) |
                   (gpu ? SDL_WINDOW_OPENGL : 0);
    // The stored position is for the 640 x 480 window, and only where it is seen whole there; a
    // larger window, or one the stored place would put off the screen, is centred on it.
    int left = SDL_WINDOWPOS_CENTERED, top = SDL_WINDOWPOS_CENTERED;
    if (scale_ == 1) {
        std::vector<TRect> areas;
        for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
            SDL_Rect area{};
            areas.push_back(SDL_GetDisplayUsableBounds(display, &area) == 0
                                ? Bounds(area.x, area.y, area.w, area.h)
                                : TRect{});
        }
        const TRect placed = PlaceWindow(s.Left, s.Top, s.ClientWidth, s.ClientHeight, areas);
        left = placed.Left;
        top = placed.Top;
    }
    window_.reset(SDL_CreateWindow(s.Caption.c_str(), left, top, s.ClientWidth * scale_,
                                   s.ClientHeight * scale_, flags));
    if (!window_)
        throw Exception(std::string("the window cannot be created: ") + SDL_GetError());
    if (gpu) {
        std::string error;
        gpu_ = TGpuPicture::Create(window_.get(), error);
        if (!gpu_)
            std::cerr << "The GPU renderer cannot be used (" << error
                      << "): the picture is drawn in software.\n";
    }
    ReadRefreshRate();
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
    pacer_.Drop();
    eventWait_.reset();
    wrapper_.reset();
    gpu_.reset();
    window_.reset();
    surface_ = nullptr;
    sizeDue_ = true;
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
        // Any change to the window may be one of size, which SDL does not always see.
        sizeDue_ = true;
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
            // What the X server kept of the window may be gone, the bars included.
            barsDue_ = true;
            out.Type = TWindowEvent::Kind::Expose;
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            barsDue_ = true;
            return false;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            ReadRefreshRate();
            return false;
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
    // No tick is coming to replace a waiting frame.
    ShowWaitingFrame();
    // The same wait as between ticks: SDL's own would have SDL send wake-up messages to the
    // window, which can arrive after it is gone.
    WaitPlain(std::chrono::milliseconds(100));
}

bool TSdlWindow::WaitEventFor(std::chrono::nanoseconds time)
{
    if (QuitRequested())
        return true;
    if (pacer_.Pending()) {
        const auto now = Now(), until = now + time;
        if (pacer_.FlushBefore(until)) {
            if (pacer_.Due() > now && WaitPlain(pacer_.Due() - now))
                return true;
            ShowWaitingFrame();
            time = std::max(until - Now(), TPresentPacer::TTime::zero());
        }
    }
    return WaitPlain(time);
}

bool TSdlWindow::WaitPlain(std::chrono::nanoseconds time)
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

void TSdlWindow::SetTitle(const std::string& title)
{
    if (window_)
        SDL_SetWindowTitle(window_.get(), title.c_str());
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
    if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = on;
        if (FullscreenChanged)
            FullscreenChanged(on);
    }
    barsDue_ = true;
    sizeDue_ = true;
    ReadRefreshRate();
}

void TSdlWindow::ReadRefreshRate()
{
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_.get()) : -1;
    SDL_DisplayMode mode{};
    pacer_.SetRefreshRate(
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0);
}

std::string TSdlWindow::RendererDescription() const
{
    return gpu_ ? gpu_->Description() : "software";
}

SDL_Surface* TSdlWindow::Surface(int& width, int& height)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface)
        return nullptr;
    // The picture goes by the window's real size, whatever size SDL's surface has kept: after
    // the screen changed size, SDL may take the window for larger than it is (and give a
    // surface of that size), and the picture then goes at the top-left part that is seen.
    ReadRealSize();
    if ((realW_ > surface->w || realH_ > surface->h) && !fullscreen_) {
        // Too small a surface: SDL makes a new one when told the size it already has.
        SDL_SetWindowSize(window_.get(), realW_, realH_);
        surface = SDL_GetWindowSurface(window_.get());
        barsDue_ = true;
        if (!surface)
            return nullptr;
    }
    width = std::min(realW_, surface->w);
    height = std::min(realH_, surface->h);
    if (width != surfaceW_ || height != surfaceH_) {
        surfaceW_ = width;
        surfaceH_ = height;
        barsDue_ = true;
    }
    // A new surface holds nothing of ours yet. SDL makes one after every change of size or
    // fullscreen, often at the old address: those set barsDue_ through their events and
    // ToggleFullscreen; the address catches the rest.
    if (surface != surface_) {
        surface_ = surface;
        barsDue_ = true;
    }
    return surface;
}

void TSdlWindow::ReadRealSize()
{
    if (sizeDue_) {
        sizeDue_ = false;
        if (!RealWindowSize(window_.get(), realW_, realH_))
            SDL_GetWindowSize(window_.get(), &realW_, &realH_);
    }
}

bool TSdlWindow::PresentScaled(const TPixelView& frame, SDL_Surface& target, int width, int height)
{
    const TPicturePlacement at =
        PlacePicture(frame.Width, frame.Height, width, height, fit_, MaxFactor());
    if (at != placed_) {
        placed_ = at;
        barsDue_ = true;
    }
    if (SDL_MUSTLOCK(&target) && SDL_LockSurface(&target) != 0)
        return false;
    // Black around the picture once for each new surface, size or place; then only the rows of
    // the picture that changed since the last shown frame are drawn and updated.
    const bool whole = barsDue_;
    if (barsDue_) {
        for (const TRect& bar : BarsAround(at, width, height))
            if (!bar.IsEmpty()) {
                const SDL_Rect rect{bar.Left, bar.Top, bar.Width(), bar.Height()};
                SDL_FillRect(&target, &rect, SDL_MapRGB(target.format, 0, 0, 0));
            }
        barsDue_ = false;
        shown_.Forget();
    }
    TPixelView view;
    view.Bits = static_cast<std::uint8_t*>(target.pixels);
    view.Pitch = target.pitch;
    view.Width = width;
    view.Height = height;
    view.Format = frame.Format;
    updates_.clear();
    for (const TShownFrame::TBand& band : shown_.Take(frame)) {
        const TRect drawn = scaler_.DrawRows(frame, view, at, band.Top, band.Bottom);
        if (!drawn.IsEmpty())
            updates_.push_back({drawn.Left, drawn.Top, drawn.Width(), drawn.Height()});
    }
    if (SDL_MUSTLOCK(&target))
        SDL_UnlockSurface(&target);
    bool sent = true;
    if (whole)
        sent = SDL_UpdateWindowSurface(window_.get()) == 0;
    else if (!updates_.empty())
        sent = SDL_UpdateWindowSurfaceRects(window_.get(), updates_.data(),
                                            static_cast<int>(updates_.size())) == 0;
    // The screen may hold anything now: everything again next time.
    if (!sent)
        shown_.Forget();
    return sent;
}

void TSdlWindow::GiveBack()
{
    // A frame waiting in the lent memory is kept while that memory is still readable.
    if (waitingLent_ && lent_)
        Keep(lentView_);
    waitingLent_ = false;
    lent_ = nullptr;
    if (TFrameBorrower* borrower = std::exchange(borrower_, nullptr))
        borrower->GiveBackFrame();
}

TPixelView TSdlWindow::LendFrame(int width, int height, const TPixelFormat& format,
                                 TFrameBorrower& borrower)
{
    GiveBack();
    if (!window_ || Scaled() || gpu_)
        return {};
    int shownW = 0, shownH = 0;
    SDL_Surface* target = Surface(shownW, shownH);
    if (!target || SDL_MUSTLOCK(target) || target->w != width || target->h != height ||
        shownW != width || shownH != height || target->format->format != SdlFormatOf(format))
        return {};
    borrower_ = &borrower;
    lent_ = target->pixels;
    lentView_ = {
        static_cast<std::uint8_t*>(target->pixels), target->pitch, width, height, format, 0};
    return lentView_;
}

void TSdlWindow::ReturnFrame(TFrameBorrower& borrower)
{
    if (borrower_ == &borrower) {
        // The borrower takes its pixels (and the waiting frame with them) away unannounced.
        if (waitingLent_)
            pacer_.Drop();
        waitingLent_ = false;
        borrower_ = nullptr;
        lent_ = nullptr;
    }
}

bool TSdlWindow::Present(const TPixelView& frame)
{
    if (!window_)
        return false;
    const bool lent = borrower_ && frame.Bits == lent_;
    // Another frame over the lent memory: the borrower moves out first.
    if (!lent)
        GiveBack();
    if (!pacer_.Offer(Now())) {
        // Drawn but not shown: no refresh would show it before the next one. It waits.
        if (lent)
            waitingLent_ = true;
        else
            Keep(frame);
        return true;
    }
    waitingLent_ = false;
    return Show(frame, lent);
}

bool TSdlWindow::Show(const TPixelView& frame, bool lent)
{
    if (lent) {
        // Drawn in the picture itself: only the update is left. SDL refuses it once the picture
        // has changed size; its memory then goes at the next SDL_GetWindowSurface, so the frame
        // is kept and the borrower moves out first.
        if (SDL_UpdateWindowSurface(window_.get()) == 0)
            return true;
        Keep(frame);
        GiveBack();
        return PresentCopy(waitingView_);
    }
    if (gpu_) {
        // The renderer goes by SDL's idea of the window's size, which can lag behind a change of
        // the screen's: the picture goes by the real one.
        ReadRealSize();
        return gpu_->Present(frame, fit_, MaxFactor(), realW_, realH_);
    }
    return PresentCopy(frame);
}

void TSdlWindow::Keep(const TPixelView& frame)
{
    waitingView_ = frame;
    waitingView_.Pitch = frame.Width * frame.Format.BytesPerPixel();
    waiting_.resize(static_cast<std::size_t>(waitingView_.Pitch) *
                    static_cast<std::size_t>(frame.Height));
    waitingView_.Bits = waiting_.data();
    CopyRows(frame, waitingView_);
}

void TSdlWindow::ShowWaitingFrame()
{
    if (!pacer_.Pending() || !window_)
        return;
    const bool lent = std::exchange(waitingLent_, false);
    if (lent && borrower_)
        Show(lentView_, true);
    else if (!lent && waitingView_.Bits)
        Show(waitingView_, false);
    pacer_.Flushed(Now());
}

bool TSdlWindow::PresentCopy(const TPixelView& frame)
{
    int width = 0, height = 0;
    SDL_Surface* target = Surface(width, height);
    if (!target)
        return false;
    const Uint32 fmt = SdlFormatOf(frame.Format);
    if (Scaled() && target->format->format == fmt)
        return PresentScaled(frame, *target, width, height);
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
    if (Scaled()) {
        // A window surface in another format than the frame: SDL converts and stretches
        // (nearest neighbour).
        const TPicturePlacement at =
            PlacePicture(frame.Width, frame.Height, width, height, fit_, MaxFactor());
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        SDL_Rect dst{at.Left, at.Top, at.Width, at.Height};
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
