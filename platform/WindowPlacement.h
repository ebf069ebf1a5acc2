#pragma once

#include "core/Rect.h"

#include <span>

// Where a window of the given size opens: at the stored place (left, top) when it lies wholly
// inside one of the screens' usable areas (desktop coordinates), else centred on the first, but
// never left of or above it, so that a window larger than the screen keeps its title bar in
// reach. The stored place where no area is known.
TRect PlaceWindow(int left, int top, int width, int height, std::span<const TRect> areas);
