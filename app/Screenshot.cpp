#include "app/Screenshot.h"

#include "game/Form1.h"
#include "game/ScreenshotFile.h"
#include "pixels/Rgb24.h"
#include "platform/SurfaceLock.h"
#include "tools/png/PngWriter.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

namespace {
// What `xdg-user-dir PICTURES` answers, without its line end; empty when it cannot be run.
std::string XdgPicturesFolder()
{
    const std::unique_ptr<FILE, decltype(&pclose)> answer(
        popen("xdg-user-dir PICTURES 2>/dev/null", "r"), pclose);
    if (!answer)
        return {};
    std::string path;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, answer.get()))
        path += chunk;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
    return path;
}

std::vector<std::uint8_t> FramePng(TForm1& form)
{
    TDirectDrawSurface* back = form.DXDraw->BackSurface();
    if (!back)
        throw std::runtime_error("cannot take a screenshot: the display is not open");
    const TSurfaceLock lock(*back);
    if (!lock)
        throw std::runtime_error("cannot take a screenshot: the frame cannot be read");
    const TPixelView& view = lock.View();
    return EncodePng(view.Width, view.Height, Rgb24FromView(view));
}
} // namespace

void TakeScreenshot(TForm1& form)
{
    try {
        const std::vector<std::uint8_t> png = FramePng(form);
        const char* home = std::getenv("HOME");
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const auto path =
            SaveScreenshotFile(ScreenshotFolder(XdgPicturesFolder(), home ? home : ""), local, png);
        std::cout << path.string() << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "volantis: " << e.what() << '\n';
    }
}
