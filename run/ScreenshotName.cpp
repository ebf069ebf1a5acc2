#include "run/ScreenshotName.h"

std::string ScreenshotName(const std::tm& time, int earlier)
{
    char stamp[32];
    if (std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &time) == 0)
        stamp[0] = '\0';
    // Appended piece by piece: GCC 12 at -O3 warns falsely on "text" + std::string temporaries.
    std::string name = "volantis-";
    name += stamp;
    if (earlier > 0) {
        name += '-';
        name += std::to_string(earlier);
    }
    name += ".png";
    return name;
}
