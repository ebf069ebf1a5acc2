#include "platform/Canvas.h"

#include "platform/DirectDrawSurface.h"

TCanvas::TCanvas(TDirectDrawSurface& surface) : surface_(surface) {}

TCanvas::~TCanvas() = default;

void TCanvas::TextOut(int, int, std::string_view)
{
    holding_ = true;
}

void TCanvas::Release()
{
    holding_ = false;
}
