// The window hands our pixel buffers to SDL under their masks, so both must read a layout alike:
// the same layouts accepted, the same row pitch, and the same colour for every pixel value both
// ways (channel layouts and the 8-bit palette's nearest-colour rule).
#include "pixels/PixelBuffer.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// SDL_CreateRGBSurfaceWithFormat returns a surface the caller must free. unique_ptr skips its
// deleter when it holds null, so a layout that yields no surface needs no extra care.
struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

TEST(SdlPixelLayouts, BuffersAndSdlSurfacesAgreeOnEveryLayout)
{
    const std::uint32_t masks[][3] = {{0, 0, 0},
                                      {0xF800, 0x07E0, 0x001F},
                                      {0x001F, 0x07E0, 0xF800},
                                      {0x7C00, 0x03E0, 0x001F},
                                      {0x001F, 0x03E0, 0x7C00},
                                      {0x0F00, 0x00F0, 0x000F},
                                      {0x000F, 0x00F0, 0x0F00},
                                      {0x003F, 0x07C0, 0xF800},
                                      {0xFF0000, 0xFF00, 0xFF},
                                      {0xFF, 0xFF00, 0xFF0000},
                                      {0xFF000000, 0xFF0000, 0xFF00},
                                      {0xFF00, 0xFF0000, 0xFF000000},
                                      {0xFF0000, 0xFF, 0xFF00},
                                      {0xE0, 0x1C, 0x03},
                                      {0x7C00, 0x07E0, 0x001F},
                                      {0x1234, 0, 0}};
    // The fixed seed makes each run draw the same palettes, colours and pixels, so a mismatch can
    // be reproduced.
    std::mt19937 random(7);
    int layouts = 0;
    for (int bits : {8, 12, 15, 16, 24, 32, 7})
        for (const auto& m : masks) {
            const TPixelFormat format{bits, m[0], m[1], m[2]};
            // At 8 bits the masks are ignored on the SDL side: 0xE0, 0x1C, 0x03 gives an indexed
            // surface here, not packed 3-3-2 colour. At other depths SDL picks the format from the
            // masks, with no alpha.
            const std::uint32_t sdlFormat =
                bits == 8 ? static_cast<std::uint32_t>(SDL_PIXELFORMAT_INDEX8)
                          : SDL_MasksToPixelFormatEnum(bits, m[0], m[1], m[2], 0);
            std::unique_ptr<SDL_Surface, FreeSurface> surface(
                sdlFormat == SDL_PIXELFORMAT_UNKNOWN
                    ? nullptr
                    : SDL_CreateRGBSurfaceWithFormat(0, 5, 3, bits, sdlFormat));
            // Five pixels make a row that needs padding: at 24 bits it holds 15 bytes, which SDL
            // rounds up to a pitch of 16, and at 16 bits 10 bytes become 12. An even multiple of
            // four would hide a difference in rounding.
            const auto buffer = TPixelBuffer::Make(5, 3, format);
            const auto where = ::testing::Message() << bits << " bits, masks " << std::hex << m[0]
                                                    << ' ' << m[1] << ' ' << m[2];
            // Both must accept the layout or both refuse it. The assertion ends the test on a
            // disagreement, so past the check below neither pointer is null.
            ASSERT_EQ(buffer != nullptr, surface != nullptr) << where;
            if (!surface)
                continue;
            ++layouts;
            EXPECT_EQ(buffer->Pitch(), surface->pitch) << where;
            if (bits == 8)
                for (int i = 0; i < 256; i += 1 + static_cast<int>(random() % 3)) {
                    const SDL_Color c{static_cast<Uint8>(random()), static_cast<Uint8>(random()),
                                      static_cast<Uint8>(random()), 255};
                    SDL_SetPaletteColors(surface->format->palette, &c, i, 1);
                    buffer->SetPaletteEntry(i, c.r, c.g, c.b);
                }
            for (int k = 0; k < 20000; ++k) {
                const auto r = static_cast<std::uint8_t>(random()),
                           g = static_cast<std::uint8_t>(random()),
                           b = static_cast<std::uint8_t>(random());
                ASSERT_EQ(buffer->MapRGB(r, g, b), SDL_MapRGB(surface->format, r, g, b)) << where;
                std::uint32_t pixel = static_cast<std::uint32_t>(random());
                // The value range rotates with k. Up to 0x1FF, about half the values lie past the
                // 256 palette entries, so the answer for an index such as 300 is compared as well;
                // the wider ranges set bits that no channel mask covers.
                pixel &= k % 3 == 0 ? 0x1FF : k % 3 == 1 ? 0xFFFF : 0xFFFFFFFF;
                std::uint8_t ours[3];
                Uint8 theirs[3];
                buffer->GetRGB(pixel, ours[0], ours[1], ours[2]);
                SDL_GetRGB(pixel, surface->format, &theirs[0], &theirs[1], &theirs[2]);
                ASSERT_EQ(ours[0], theirs[0]) << where << " pixel " << pixel;
                ASSERT_EQ(ours[1], theirs[1]) << where << " pixel " << pixel;
                ASSERT_EQ(ours[2], theirs[2]) << where << " pixel " << pixel;
            }
        }
    EXPECT_GE(layouts, 12);
}

} // namespace
