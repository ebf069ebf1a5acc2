// The window opens at its stored place where that lies on a screen, else centred where it is
// seen; its top-left corner never off the screen.
#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>

#include <vector>

// The stored window spans 353 to 993 across and 189 to 669 down, so areas ending at 992 or 668
// miss it by one pixel and force centring.
TEST(WindowPlacement, TheStoredPlaceWhereTheWindowFitsElseCentred)
{
    struct Case {
        const char* What;
        // Order matters: when no single area holds the whole window, it is centred on the first
        // one that isn't empty. An empty list leaves the stored place as it is.
        std::vector<TRect> Areas;
        int Left, Top; // where it opens
    };
    const TRect desktop = Bounds(0, 0, 1280, 1024);
    // Centring counts from the area's own corner: with the panel, top is 200 + (824 - 480) / 2 =
    // 372. On 320 x 200 it would give -160, -140, which is held at 0, 0.
    const Case cases[] = {
        {"fits", {desktop}, 353, 189},
        {"fits exactly", {Bounds(353, 189, 640, 480)}, 353, 189},
        {"800 x 600: its right and bottom off", {Bounds(0, 0, 800, 600)}, 80, 60},
        {"641 x 481", {Bounds(0, 0, 641, 481)}, 0, 0},
        {"one pixel short across", {Bounds(0, 0, 992, 1024)}, 176, 272},
        {"one pixel short down", {Bounds(0, 0, 1280, 668)}, 320, 94},
        {"a panel at the top", {Bounds(0, 200, 1280, 824)}, 320, 372},
        {"smaller than the window: its corner on the screen", {Bounds(0, 0, 320, 200)}, 0, 0},
        {"on the second screen", {Bounds(0, 0, 300, 300), Bounds(300, 0, 1000, 800)}, 353, 189},
        {"across two screens: centred on the first",
         {Bounds(0, 0, 700, 800), Bounds(700, 0, 700, 800)},
         30,
         160},
        {"the first screen unknown", {TRect{}, Bounds(0, 0, 800, 600)}, 80, 60},
        {"no screen known", {}, 353, 189},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceWindow(353, 189, 640, 480, c.Areas), Bounds(c.Left, c.Top, 640, 480))
            << c.What;
}

TEST(WindowPlacement, AStoredPlaceOffEveryScreenComesBack)
{
    const std::vector<TRect> screen{Bounds(0, 0, 1920, 1080)};
    // The last places that fit are left 1280 (1920 - 640) and top 600 (1080 - 480), so 1281 and
    // 601 are one too far. Even a slight overhang centres the window rather than nudging it back.
    for (const auto& [left, top] : std::vector<std::pair<int, int>>{
             {-5, 100}, {100, -1}, {1281, 100}, {100, 601}, {-100000, -100000}, {2000000000, 0}})
        EXPECT_EQ(PlaceWindow(left, top, 640, 480, screen), Bounds(640, 300, 640, 480))
            << left << ", " << top;
}
