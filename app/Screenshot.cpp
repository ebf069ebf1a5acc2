#include "app/Screenshot.h"

#include "app/files/FileAccess.h"
#include "app/files/ScreenshotFile.h"
#include "game/Form1.h"
#include "platform/SurfaceLock.h"
#include "tools/png/PngWriter.h"

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

namespace {
std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Where xdg-user-dir would say: $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/ when that is unset).
std::filesystem::path PicturesFolder()
{
    const std::string home = Variable("HOME");
    std::string config = Variable("XDG_CONFIG_HOME");
    if (!config.starts_with('/'))
        config = home.empty() ? "" : home + "/.config";
    std::string pictures;
    if (!config.empty()) {
        const TFileRead read = ReadWholeFile(config + "/user-dirs.dirs", 1 << 16);
        if (read.Result == TFileRead::TResult::Ok)
            pictures = PicturesFolderFromUserDirs(read.Bytes, home);
    }
    return ScreenshotFolder(pictures, home);
}
} // namespace

TScreenshots::TScreenshots() : writer_(PicturesFolder(), EncodePng, std::cout, std::cerr) {}

void TScreenshots::Take(TForm1& form)
{
    TDirectDrawSurface* back = form.DXDraw->BackSurface();
    if (!back) {
        std::cerr << "volantis: cannot take a screenshot: the display is not open\n";
        return;
    }
    const TSurfaceLock lock(*back);
    if (!lock) {
        std::cerr << "volantis: cannot take a screenshot: the frame cannot be read\n";
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    writer_.Take(lock.View(), local);
}
