#include "core/Color.h"

TColor ColorToRGB(TColor color)
{
    if (color >= 0)
        return color;
    // The classic light-grey face colour stands in for every system colour: the game shows
    // none of them (the display always covers the form).
    return RGBColor(240, 240, 240);
}
