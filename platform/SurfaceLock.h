#pragma once

#include "core/PixelFormat.h"
#include "core/Rect.h"
#include "platform/DirectDrawSurface.h"

// A lock on a rectangle of a surface, held for one scope and always given back. Check it before
// use: a lock the surface refused (a rectangle outside it, the canvas holding it) holds nothing.
class TSurfaceLock {
public:
    TSurfaceLock(TDirectDrawSurface& surface, const TRect& rect) : surface_(surface)
    {
        locked_ = surface_.Lock(rect, view_);
    }
    // The whole surface.
    explicit TSurfaceLock(TDirectDrawSurface& surface) : TSurfaceLock(surface, surface.ClientRect())
    {
    }
    ~TSurfaceLock()
    {
        if (locked_)
            surface_.Unlock();
    }
    TSurfaceLock(const TSurfaceLock&) = delete;
    TSurfaceLock& operator=(const TSurfaceLock&) = delete;

    explicit operator bool() const { return locked_; }
    const TPixelView& View() const { return view_; }

private:
    TDirectDrawSurface& surface_;
    TPixelView view_;
    bool locked_ = false;
};
