/*
 * Hands the form's back surface, locked for the time of the call, to a writer that saves it in the
 * background; a missing surface or a failed lock costs the shot and one line on standard error.
 */
#include "app/Screenshot.h"

#include "files/ScreenshotFile.h"
#include "game/Form1.h"
#include "platform/LocalTime.h"
#include "platform/SurfaceLock.h"
#include "tools/png/PngWriter.h"

#include <cstdlib>
#include <ctime>
#include <iostream>

TScreenshots::TScreenshots()
    : writer_(UserScreenshotFolder([](const char* name) { return std::getenv(name); }), EncodePng,
              std::cout, std::cerr)
{
}

void TScreenshots::Take(TForm1& form)
{
    TDirectDrawSurface* back = form.DXDraw->BackSurface();
    if (!back) {
        std::cerr << "volantis: cannot take a screenshot: the display is not open\n";
        return;
    }
    // Has to outlive the Take call below, which copies the frame out of the locked surface before
    // it returns.
    const TSurfaceLock lock(*back);
    if (!lock) {
        std::cerr << "volantis: cannot take a screenshot: the frame cannot be read\n";
        return;
    }
    writer_.Take(lock.View(), LocalTime(std::time(nullptr)));
}
