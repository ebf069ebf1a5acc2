#include "tools/png/PngWriter.h"

#include "core/Exception.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

namespace {
void Save(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels,
          int bytesPerPixel, SDL_PixelFormatEnum format)
{
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                            static_cast<std::size_t>(bytesPerPixel))
        throw Exception("cannot write " + path + ": no picture");
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.data()), width, height,
                                           bytesPerPixel * 8, width * bytesPerPixel, format),
        SDL_FreeSurface);
    if (!surface)
        throw Exception("cannot write " + path + ": " + SDL_GetError());
    if (IMG_SavePNG(surface.get(), path.c_str()) != 0)
        throw Exception("cannot write " + path + ": " + IMG_GetError());
}
} // namespace

void SavePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb24)
{
    Save(path, width, height, rgb24, 3, SDL_PIXELFORMAT_RGB24);
}

void SavePngWithAlpha(const std::string& path, int width, int height,
                      std::span<const std::uint8_t> rgba32)
{
    Save(path, width, height, rgba32, 4, SDL_PIXELFORMAT_RGBA32);
}
