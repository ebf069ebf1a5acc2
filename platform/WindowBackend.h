#pragma once

#include "core/PixelFormat.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// Shift state of a key event, as the form's key handler receives it.
// ssRepeat marks the repeats of a held key.
enum TShiftFlag : std::uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssRepeat = 8 };
using TShiftState = std::uint8_t;

struct TWindowEvent {
    enum class Kind { KeyDown, Activate, Deactivate, Close, Expose };
    Kind Type = Kind::Expose;
    std::uint16_t Key = 0; // Windows virtual-key code for KeyDown
    TShiftState Shift = 0;
};

struct TWindowSettings {
    std::string Caption;
    int Left = 0, Top = 0;
    int ClientWidth = 0, ClientHeight = 0;
    bool Resizable = false;
};

// Whoever draws straight into memory the window lent: told while that memory is still readable,
// just before it stops being valid, so that it can move its pixels out.
class TFrameBorrower {
public:
    virtual void GiveBackFrame() = 0;

protected:
    ~TFrameBorrower() = default;
};

// The one window of the program, its events and the presentation of frames into it.
// A real twin on SDL and a headless twin exist; game code never knows which it has.
class TWindowBackend {
public:
    virtual ~TWindowBackend() = default;

    // Pixel format of the desktop: the back surface and every picture surface use it.
    virtual TPixelFormat DesktopFormat() const = 0;

    virtual void CreateWindow(const TWindowSettings& settings) = 0; // created hidden
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    virtual void DestroyWindow() = 0;
    virtual bool WindowCreated() const = 0;

    // One waiting event, if any; never blocks.
    virtual bool PollEvent(TWindowEvent& event) = 0;
    // Blocks until an event waits (used only when no idle work is wanted).
    virtual void WaitEvent() = 0;
    // Blocks until an event waits or the time has passed (never returning early without an
    // event); true when an event may wait.
    virtual bool WaitEventFor(std::chrono::nanoseconds time) = 0;

    // Whether the window is the foreground window, that is, has the keyboard focus.
    virtual bool IsForeground() const = 0;

    // Shows a frame in the window's client area at (0, 0): a frame drawn in the memory the
    // window lent is shown without a copy, any other is copied. False when it cannot.
    virtual bool Present(const TPixelView& frame) = 0;

    // Memory of the window's own picture where a frame of this size and format can be drawn, so
    // that presenting it needs no copy; empty when the window has none to offer (a scaled or
    // fullscreen picture, another format, no window). One borrower at a time: a new loan ends
    // the old one. The window calls GiveBackFrame before the memory stops being valid (the
    // picture changes size, the window goes away); after that the loan is over.
    virtual TPixelView LendFrame(int /*width*/, int /*height*/, const TPixelFormat& /*format*/,
                                 TFrameBorrower& /*borrower*/)
    {
        return {};
    }
    // The borrower ends its loan itself, without being called back.
    virtual void ReturnFrame(TFrameBorrower& /*borrower*/) {}

    // The error box: modal where a screen exists, standard error otherwise.
    virtual void ShowError(std::string_view caption, std::string_view text) = 0;
};
