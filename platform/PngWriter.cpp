/*
 * Writes tightly packed 24-bit RGB rows to a PNG file through SDL_image, throwing on any failure.
 */
#include "platform/PngWriter.h"

#include "platform/Exception.h"

#include <SDL.h>
#include <SDL_image.h>

void SavePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb24)
{
    if (width <= 0 || height <= 0 ||
        rgb24.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        throw Exception("cannot write " + path + ": no picture");
    // The surface borrows the caller's pixels instead of copying them, so rgb24 must stay valid
    // until the save is done.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgb24.data()), width, height,
                                           24, width * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface)
        throw Exception("cannot write " + path + ": " + SDL_GetError());
    const int result = IMG_SavePNG(surface, path.c_str());
    // Freed before the result is checked, so the throw below does not leak it.
    SDL_FreeSurface(surface);
    if (result != 0)
        throw Exception("cannot write " + path + ": " + IMG_GetError());
}
