/*
 * Opens a windowed display over the form's window, keeps its back surface and shows that surface
 * on each Flip. The form's watcher calls drive it: the first showing runs Initialize, an exposure
 * runs Flip, and the window's destruction runs Finalize. Registered lists and the On handlers are
 * told of each stage, and Initialize ends with a Restore pass that clears the surface before they
 * draw. The back surface's pixels lie in its own memory or in memory lent by the window;
 * BorrowFrame and GiveBackFrame move them between the two.
 */
#include "platform/DXDraw.h"

#include "core/Exception.h"
#include "core/Messages.h"
#include "platform/Application.h"
#include "platform/SurfaceLock.h"
#include "platform/WindowBackend.h"

#include <algorithm>

TDXDraw::TDXDraw(TComponent* owner) : TComponent(owner), form_(FindOwnerForm(this))
{
    if (!form_)
        form_ = dynamic_cast<TDXForm*>(owner);
    if (form_)
        form_->AddWindowWatcher(this);
}

TDXDraw::~TDXDraw()
{
    // Closing comes before dnDestroying, so clients get their finalize notices while the back
    // surface still exists.
    Finalize();
    NotifyEventList(dnDestroying);
    if (form_)
        form_->RemoveWindowWatcher(this);
}

TDXDrawOptions TDXDraw::NowOptions() const
{
    // Works on a copy, so the stored Options keep what was asked for. With doFlip and doStretch
    // set but not doFullScreen, 0x140 becomes 0x40: only doStretch stays.
    TDXDrawOptions o = Options;
    if (!(o & DXDrawOption(doFullScreen)))
        o &= ~(DXDrawOption(doNoWindowChange) | DXDrawOption(doAllowReboot) |
               DXDrawOption(doAllowPalette256) | DXDrawOption(doFlip));
    if (!(o & DXDrawOption(do3D)))
        o &= ~(DXDrawOption(doRetainedMode) | DXDrawOption(doHardware) |
               DXDrawOption(doSelectDriver) | DXDrawOption(doZBuffer));
    return o;
}

void TDXDraw::Loaded()
{
    if (AutoSize)
        SetSize(Width, Height);
}

void TDXDraw::SetSize(int width, int height)
{
    // Only the wanted size changes here; an open back surface keeps its own size until the next
    // Initialize.
    surfaceWidth_ = width;
    surfaceHeight_ = height;
    NotifyEventList(dnSurfaceSize);
}

void TDXDraw::RegisterNotifyEvent(const void* client, TDXDrawNotifyEvent event)
{
    const TDXDrawNotifyEvent added = clients_.Add(client, std::move(event));
    added(*this, dnSurfaceSize);
    if (initialized_) {
        added(*this, dnInitialize);
        // While Initialize is still running, its closing Restore sends dnRestore to the new client
        // too; sending it here would deliver it twice.
        if (!initializing_)
            added(*this, dnRestore);
    }
}

void TDXDraw::UnRegisterNotifyEvent(const void* client)
{
    TDXDrawNotifyEvent event = clients_.Remove(client);
    if (event && initialized_)
        event(*this, dnFinalize);
}

void TDXDraw::NotifyEventList(TDXDrawNotifyType notify)
{
    clients_.Notify(*this, notify);
}

void TDXDraw::DoEvent(const TDXForm::TNotifyEvent& event)
{
    if (event)
        event(this);
}

void TDXDraw::Initialize()
{
    Finalize();
    if (!form_)
        throw EDirectDrawError(std::string(Msg::FormNotFound));
    DoEvent(OnInitializing);
    NotifyEventList(dnInitializing);
    initializing_ = true;
    try {
        TWindowBackend& window = *form_->Application().Platform().Window;
        if (!window.WindowCreated())
            throw EDirectDrawError(FormatMessage(Msg::CannotMade, Msg::PrimarySurface));
        backSurface_ = std::make_unique<TDirectDrawSurface>(surfaceWidth_, surfaceHeight_,
                                                            window.DesktopFormat());
        backSurface_->Fill(0);
        BorrowFrame();
        // Set before the notices, so that an exception from a client or handler makes the Finalize
        // below do the full closing.
        initialized_ = true;
        NotifyEventList(dnSurfaceSize);
        NotifyEventList(dnInitialize);
        DoEvent(OnInitialize);
        NotifyEventList(dnInitializeSurface);
        DoEvent(OnInitializeSurface);
    } catch (...) {
        initializing_ = false;
        Finalize();
        throw;
    }
    initializing_ = false;
    Restore();
}

void TDXDraw::Restore()
{
    if (!initialized_ || busy_)
        return;
    // Keeps a handler that calls Restore or Flip during the pass from entering either.
    busy_ = true;
    try {
        backSurface_->Fill(0);
        NotifyEventList(dnRestore);
        DoEvent(OnRestoreSurface);
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
}

void TDXDraw::Finalize()
{
    if (!initialized_)
        return;
    // Surface notices go out before the device ones, the reverse of opening, and Flip stays
    // blocked while clients let go.
    busy_ = true;
    DoEvent(OnFinalizeSurface);
    NotifyEventList(dnFinalizeSurface);
    DoEvent(OnFinalize);
    NotifyEventList(dnFinalize);
    // The loan ends before the surface that may be drawing into it is destroyed.
    if (borrowing_) {
        if (TWindowBackend* window = Window())
            window->ReturnFrame(*this);
        borrowing_ = false;
    }
    backSurface_.reset();
    initialized_ = false;
    busy_ = false;
}

void TDXDraw::Flip()
{
    if (!initialized_ || busy_ || initializing_)
        return;
    {
        // The lock lives only in this inner block, because BorrowFrame below refuses a locked
        // surface.
        const TSurfaceLock frame(*backSurface_);
        if (!frame)
            return;
        Window()->Present(frame.View());
    }
    // After the window's picture changed size, the back surface moves back in once it can.
    if (!borrowing_)
        BorrowFrame();
}

TWindowBackend* TDXDraw::Window() const
{
    return form_ ? form_->Application().Platform().Window : nullptr;
}

void TDXDraw::BorrowFrame()
{
    TWindowBackend* window = Window();
    if (!window || !backSurface_ || backSurface_->Locked())
        return;
    const TPixelView memory = window->LendFrame(backSurface_->Width(), backSurface_->Height(),
                                                backSurface_->Format(), *this);
    if (!memory.Bits)
        return;
    // A size or format that differs from the surface's makes the move fail; the loan is then
    // returned at once and drawing stays in the surface's own memory.
    borrowing_ = backSurface_->MovePixelsTo(memory);
    if (!borrowing_)
        window->ReturnFrame(*this);
}

void TDXDraw::GiveBackFrame()
{
    // The lent memory is still readable here; the surface may even be locked by a flip that is
    // presenting it, and the flip reads nothing more from it.
    if (backSurface_)
        backSurface_->MovePixelsHome();
    borrowing_ = false;
}

void TDXDraw::WindowShown()
{
    if (AutoInitialize && !triedOnce_) {
        // Set before the call, so an opening that throws is not tried again on its own.
        triedOnce_ = true;
        Initialize();
    }
}

void TDXDraw::WindowDestroying()
{
    Finalize();
}

void TDXDraw::WindowExposed()
{
    Flip();
}
