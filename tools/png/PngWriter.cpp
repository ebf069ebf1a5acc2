#include "tools/png/PngWriter.h"

#include "core/Exception.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

void SavePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb24)
{
    if (width <= 0 || height <= 0 ||
        rgb24.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        throw Exception("cannot write " + path + ": no picture");
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgb24.data()), width, height,
                                           24, width * 3, SDL_PIXELFORMAT_RGB24),
        SDL_FreeSurface);
    if (!surface)
        throw Exception("cannot write " + path + ": " + SDL_GetError());
    if (IMG_SavePNG(surface.get(), path.c_str()) != 0)
        throw Exception("cannot write " + path + ": " + IMG_GetError());
}
