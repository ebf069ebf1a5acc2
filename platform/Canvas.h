#pragma once

#include "platform/Color.h"

#include <string_view>

class TDirectDrawSurface;

enum TBrushStyle { bsSolid, bsClear };

// Text output on a surface. Drawing takes the surface's drawing context, Release gives it back;
// a surface whose context is taken cannot be locked or copied to the screen.
class TCanvas {
public:
    explicit TCanvas(TDirectDrawSurface& surface);
    ~TCanvas();

    struct TFont {
        TColor Color = 0;
        int Size = 8; // points
    } Font;
    struct TBrush {
        TBrushStyle Style = bsSolid;
    } Brush;

    void TextOut(int x, int y, std::string_view text);
    void Release();
    bool Holding() const { return holding_; }

private:
    TDirectDrawSurface& surface_;
    bool holding_ = false;
};
