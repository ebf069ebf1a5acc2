#pragma once

#include <ctime>
#include <string>

// What screenshots are called: "volantis-YYYYMMDD-HHMMSS.png" for the first screenshot of that
// second, then with "-1", "-2" and so on before ".png" for the ones after it.
std::string ScreenshotName(const std::tm& time, int earlier);
