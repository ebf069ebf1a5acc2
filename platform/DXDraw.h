#pragma once

#include "core/Color.h"
#include "core/NotifyList.h"
#include "platform/Component.h"
#include "platform/DXForm.h"
#include "platform/DirectDrawSurface.h"
#include "platform/WindowBackend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDXDraw;

enum TDXDrawNotifyType {
    dnDestroying,
    dnInitializing,
    dnInitialize,
    dnInitializeSurface,
    dnFinalize,
    dnFinalizeSurface,
    dnRestore,
    dnSurfaceSize
};

using TDXDrawNotifyEvent = std::function<void(TDXDraw& sender, TDXDrawNotifyType notify)>;

enum TDXDrawOption {
    doFullScreen,
    doNoWindowChange,
    doAllowReboot,
    doWaitVBlank,
    doAllowPalette256,
    doSystemMemory,
    doStretch,
    doCenter,
    doFlip,
    do3D,
    doRetainedMode,
    doHardware,
    doSelectDriver,
    doZBuffer
};
using TDXDrawOptions = std::uint32_t; // bit n for option n

constexpr TDXDrawOptions DXDrawOption(TDXDrawOption o)
{
    return 1u << o;
}

// The display: windowed presentation of a back surface in the desktop's pixel format, opened on
// the first showing of its form, announcing its state to registered lists newest first.
class TDXDraw : public TComponent, private TWindowWatcher, private TFrameBorrower {
public:
    explicit TDXDraw(TComponent* owner);
    ~TDXDraw() override;

    // Stored settings.
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool AutoInitialize = true;
    bool AutoSize = true;
    TColor Color = clBtnFace;
    TDXDrawOptions Options = 0;
    struct TDisplaySettings {
        int BitCount = 8;
        bool FixedBitCount = false, FixedRatio = false, FixedSize = false;
    } Display;

    TDXForm::TNotifyEvent OnInitialize, OnFinalize, OnInitializeSurface, OnFinalizeSurface,
        OnRestoreSurface, OnInitializing;

    // The options in force: a windowed display drops the full-screen and 3-D ones.
    TDXDrawOptions NowOptions() const;

    void Loaded() override;

    void Initialize();
    void Finalize();
    bool Initialized() const { return initialized_; }

    TDirectDrawSurface* BackSurface() const { return backSurface_.get(); }
    int SurfaceWidth() const { return surfaceWidth_; }
    int SurfaceHeight() const { return surfaceHeight_; }
    void SetSize(int width, int height);

    // Shows the back surface in the window, without waiting for the retrace. Where the window
    // can lend the memory of its picture the back surface is drawn there, and nothing is copied.
    void Flip();
    // The restore pass: clear the surfaces, then dnRestore.
    void Restore();

    // Registration of lists; registering sends dnSurfaceSize and, when open, dnInitialize and
    // dnRestore; unregistering from an open display sends dnFinalize.
    void RegisterNotifyEvent(const void* client, TDXDrawNotifyEvent event);
    void UnRegisterNotifyEvent(const void* client);

private:
    void NotifyEventList(TDXDrawNotifyType notify);
    void DoEvent(const TDXForm::TNotifyEvent& event);
    void WindowShown() override;
    void WindowDestroying() override;
    void WindowExposed() override;
    void GiveBackFrame() override;
    TWindowBackend* Window() const;
    void BorrowFrame();

    TNotifyList<TDXDraw, TDXDrawNotifyType> clients_;
    TDXForm* form_;
    std::unique_ptr<TDirectDrawSurface> backSurface_;
    bool initialized_ = false;
    bool initializing_ = false;
    bool busy_ = false;
    bool triedOnce_ = false;
    bool borrowing_ = false; // the back surface lives in the window's picture
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
};
