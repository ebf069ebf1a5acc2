/*
 * Tests the stored rectangle against each area by intersection, and falls back to the first area
 * that is not empty.
 */
#include "platform/WindowPlacement.h"

#include <algorithm>

TRect PlaceWindow(int left, int top, int width, int height, std::span<const TRect> areas)
{
    const TRect stored = Bounds(left, top, width, height);
    const auto holds = [&](const TRect& area) {
        return !area.IsEmpty() && IntersectRect(area, stored) == stored;
    };
    const auto usable =
        std::find_if(areas.begin(), areas.end(), [](const TRect& area) { return !area.IsEmpty(); });
    if (usable == areas.end() || std::any_of(areas.begin(), areas.end(), holds))
        return stored;
    const TRect& area = *usable;
    // A window 1000 wide in an area 800 wide gives -100, raised to 0.
    return Bounds(area.Left + std::max(0, (area.Width() - width) / 2),
                  area.Top + std::max(0, (area.Height() - height) / 2), width, height);
}
