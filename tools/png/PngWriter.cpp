/*
 * Turns packed RGB or RGBA pixels into a PNG through SDL_image, either at a path or in memory.
 * Both ways first go through Wrap, which checks the buffer against the dimensions and lends it to
 * an SDL surface. Save gives that surface to the file writer, while EncodePng gives it to a custom
 * stream that collects the output in a vector. The caller's pixels must stay alive until the call
 * returns.
 */
#include "tools/png/PngWriter.h"

#include "core/Exception.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

namespace {
using TSurface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// A surface over the caller's pixels (not copied); `what` names the file in errors.
TSurface Wrap(const std::string& what, int width, int height, std::span<const std::uint8_t> pixels,
              int bytesPerPixel, SDL_PixelFormatEnum format)
{
    // The signs are tested before the casts, which would turn a negative size into a huge one. A
    // longer buffer is accepted; a 2 by 2 RGB picture needs at least 12 bytes.
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                            static_cast<std::size_t>(bytesPerPixel))
        throw Exception("cannot write " + what + ": no picture");
    // The pitch is width * bytesPerPixel, so rows must follow each other without padding: 100 RGB
    // pixels take 300 bytes. Freeing such a surface leaves the pixels alone.
    TSurface surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.data()),
                                                        width, height, bytesPerPixel * 8,
                                                        width * bytesPerPixel, format),
                     SDL_FreeSurface);
    if (!surface)
        throw Exception("cannot write " + what + ": " + SDL_GetError());
    return surface;
}

void Save(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels,
          int bytesPerPixel, SDL_PixelFormatEnum format)
{
    const TSurface surface = Wrap(path, width, height, pixels, bytesPerPixel, format);
    if (IMG_SavePNG(surface.get(), path.c_str()) != 0)
        throw Exception("cannot write " + path + ": " + IMG_GetError());
}

// An SDL stream that appends whatever is written to a byte vector.
size_t AppendToVector(SDL_RWops* stream, const void* data, size_t size, size_t count)
{
    auto& bytes = *static_cast<std::vector<std::uint8_t>*>(stream->hidden.unknown.data1);
    const auto* first = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), first, first + size * count);
    // SDL expects the number of objects, not bytes: size 4 and count 3 append 12 bytes and return
    // 3.
    return count;
}

Sint64 NoSize(SDL_RWops*)
{
    return -1;
}
// Reports failure, so the stream only serves an encoder that writes from front to back.
Sint64 NoSeek(SDL_RWops*, Sint64, int)
{
    return -1;
}
size_t NoRead(SDL_RWops*, void*, size_t, size_t)
{
    return 0;
}
// Nothing to release: EncodePng owns both the vector and the stream.
int NoClose(SDL_RWops*)
{
    return 0;
}

struct FreeStream {
    void operator()(SDL_RWops* stream) const { SDL_FreeRW(stream); }
};
} // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgb24)
{
    const TSurface surface = Wrap("a PNG", width, height, rgb24, 3, SDL_PIXELFORMAT_RGB24);
    // Declared before the stream, which keeps a pointer to it, and so destroyed after it.
    std::vector<std::uint8_t> bytes;
    const std::unique_ptr<SDL_RWops, FreeStream> stream(SDL_AllocRW());
    if (!stream)
        throw Exception(std::string("cannot write a PNG: ") + SDL_GetError());
    // SDL_AllocRW sets only the type: every operation is ours to fill in.
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->size = NoSize;
    stream->seek = NoSeek;
    stream->read = NoRead;
    stream->write = AppendToVector;
    stream->close = NoClose;
    stream->hidden.unknown.data1 = &bytes;
    // The 0 tells SDL_image not to close the stream; the unique_ptr frees it.
    if (IMG_SavePNG_RW(surface.get(), stream.get(), 0) != 0)
        throw Exception(std::string("cannot write a PNG: ") + IMG_GetError());
    return bytes;
}

void SavePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb24)
{
    Save(path, width, height, rgb24, 3, SDL_PIXELFORMAT_RGB24);
}

void SavePngWithAlpha(const std::string& path, int width, int height,
                      std::span<const std::uint8_t> rgba32)
{
    // RGBA32 means the byte order R, G, B, A in memory on any endianness, which matches the layout
    // of the span.
    Save(path, width, height, rgba32, 4, SDL_PIXELFORMAT_RGBA32);
}
