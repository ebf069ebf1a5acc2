/*
 * Prints the status lines at fixed heights, 20 pixels apart, from a snapshot of the game's values.
 * Positions are rounded to whole numbers, while the speed and the sine keep their fraction.
 */
#include "game/Overlay.h"

#include "core/AngleTable.h"
#include "core/Numeric.h"
#include "game/NumberFormat.h"
#include "platform/Canvas.h"

#include <string>
#include <string_view>

namespace {
std::string Rounded(double value, char separator)
{
    // Passing through an integer drops the fraction and any negative zero: 270.4 prints as 270.
    return FormatGeneral(static_cast<double>(RoundHalfEven64(value)), separator);
}

void Line(TCanvas& canvas, int y, std::string_view label, const std::string& value)
{
    std::string text(label);
    text += value;
    canvas.TextOut(10, y, text);
}
} // namespace

void DrawStatusOverlay(TCanvas& canvas, const TOverlayValues& values,
                       const std::function<bool(int)>& keyPressed, char decimalSeparator)
{
    // A clear brush leaves the picture visible behind the letters.
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = clRed;
    canvas.Font.Size = 13;

    Line(canvas, 10, "PlayerX   : ", Rounded(values.PlayerX, decimalSeparator));
    Line(canvas, 30, "PlayerY   : ", Rounded(values.PlayerY, decimalSeparator));
    Line(canvas, 50, "Winkel    : ", FormatDecimal(values.Angle));
    Line(canvas, 70, "Speed     : ", FormatGeneral(values.Speed, decimalSeparator));
    // Codes run upwards, so with 37 and 65 held, 65 is printed last; an empty keyPressed prints no
    // key line.
    for (int code = 1; code <= 255; ++code)
        if (keyPressed && keyPressed(code))
            Line(canvas, 90, "Taste  : ", FormatDecimal(code));
    Line(canvas, 110, "Engine.X  : ", Rounded(values.EngineX, decimalSeparator));
    Line(canvas, 130, "Engine.Y  : ", Rounded(values.EngineY, decimalSeparator));
    Line(canvas, 150, "Sin P.Angle: ", FormatGeneral(AngleSin(values.Angle), decimalSeparator));

    canvas.Release();
}
