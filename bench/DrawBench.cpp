// The drawing operations beside their peers on the same work, in one run: keyed copies against
// SDL's RLE-accelerated keyed blit, rotations and the blend against pixman.

#include "pixels/KeyedCopy.h"
#include "pixels/PixelLoops.h"
#include "pixels/SoftwareRenderer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <string_view>
#include <vector>

namespace {

// VOLANTIS_SIMD=scalar or avx2 measures the loops a machine without AVX-512 (or AVX2) runs.
const bool simdLimited = [] {
    // Runs while static objects are initialised, before main, so the limit is set before a
    // benchmark starts. A value other than the two names changes no limit, yet still makes
    // simdLimited true.
    const char* limit = std::getenv("VOLANTIS_SIMD");
    if (limit && std::string_view(limit) == "scalar")
        LimitSimdLevel(TSimdLevel::Scalar);
    else if (limit && std::string_view(limit) == "avx2")
        LimitSimdLevel(TSimdLevel::Avx2);
    return limit != nullptr;
}();

// The top byte is zero because Opaque masks its colours to 24 bits and compares whole words with
// this one.
constexpr std::uint32_t KeyColour = 0x00A45854;
constexpr int FrameWidth = 640, FrameHeight = 480;

struct TSurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using TSurface = std::unique_ptr<SDL_Surface, TSurfaceFree>;

// RGB888 takes 32 bits a pixel with the top byte unused, which is what lets PixelAt address pixels
// as whole words.
TSurface MakeSurface(int width, int height)
{
    return TSurface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
}

// The view borrows the surface's pixels, so the surface must outlive it. SDL_GetColorKey fails on
// a surface without a key, and ColorKey then keeps its default; callers that need a key set it on
// the view themselves.
TPixelView ViewOf(SDL_Surface* s)
{
    TPixelView v;
    v.Bits = static_cast<std::uint8_t*>(s->pixels);
    v.Pitch = s->pitch;
    v.Width = s->w;
    v.Height = s->h;
    v.Format = TPixelFormat::Rgb888();
    Uint32 key = 0;
    if (SDL_GetColorKey(s, &key) == 0)
        v.ColorKey = key;
    return v;
}

std::uint32_t& PixelAt(SDL_Surface* s, int x, int y)
{
    // The pitch counts bytes, so the row offset is added before the cast and x then counts pixels:
    // with a pitch of 2560, pixel (3, 2) is at byte 2 * 2560 + 3 * 4 = 5132. Nothing checks the
    // bounds.
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                            y * s->pitch)[x];
}

// Random opaque colours that never equal the key.
std::uint32_t Opaque(std::mt19937& random)
{
    std::uint32_t c = random() & 0x00FFFFFF;
    // Flipping the lowest blue bit turns 0xA45854 into 0xA45855, so no second draw is needed.
    return c == KeyColour ? c ^ 1 : c;
}

// A landscape layer: key colour above a ragged horizon (hills with jagged edges around a mean
// height of a third of the layer), about a third of the pixels.
TSurface Landscape(std::mt19937& random)
{
    TSurface s = MakeSurface(640, 130);
    for (int x = 0; x < 640; ++x) {
        const double hills = 18 * std::sin(2 * std::numbers::pi * x / 173) +
                             9 * std::sin(2 * std::numbers::pi * x / 41 + 1);
        // The two waves add at most 27 either way and the jitter at most 4, so the horizon stays
        // within 12 to 74 and every column has both keyed and opaque pixels.
        const int horizon = 43 + static_cast<int>(hills) + static_cast<int>(random() % 9) - 4;
        for (int y = 0; y < 130; ++y)
            PixelAt(s.get(), x, y) = y < horizon ? KeyColour : Opaque(random);
    }
    return s;
}

// The key colour scattered at random over a third of the pixels.
TSurface Noise(std::mt19937& random)
{
    // Opaque runs average three pixels and keyed runs one and a half, far shorter than the
    // landscape's, which makes this the hard case for copying by runs.
    TSurface s = MakeSurface(640, 130);
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 640; ++x)
            PixelAt(s.get(), x, y) = random() % 3 == 0 ? KeyColour : Opaque(random);
    return s;
}

TSurface Frame(std::mt19937& random)
{
    TSurface s = MakeSurface(FrameWidth, FrameHeight);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            PixelAt(s.get(), x, y) = Opaque(random);
    return s;
}

// A sprite picture with a keyed border and keyed speckles, about a quarter keyed.
TSurface Sprite(int size, std::mt19937& random)
{
    TSurface s = MakeSurface(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // At size 16 the border is two pixels wide on the left, right and top, leaving 12 x 14
            // = 168 pixels, of which about one in eight is keyed as well. Border pixels draw no
            // random number.
            const bool border = x < size / 8 || y < size / 8 || x >= size - size / 8;
            PixelAt(s.get(), x, y) = border || random() % 8 == 0 ? KeyColour : Opaque(random);
        }
    return s;
}

// --- keyed copies -------------------------------------------------------------------------

void KeyedCopyOurs(benchmark::State& state, TSurface (*make)(std::mt19937&))
{
    // The same seed and the same order, source before frame, as in KeyedCopySdl give both sides
    // identical pictures. Changing either in one function alone would make the comparison uneven.
    std::mt19937 random(1);
    TSurface source = make(random);
    TSurface dest = Frame(random);
    TPixelView sourceView = ViewOf(source.get());
    sourceView.ColorKey = KeyColour;
    const TPixelView destView = ViewOf(dest.get());
    TKeyedRuns runs; // held by the surface in the game, built on its first keyed copy
    for (auto _ : state) {
        KeyedCopy(destView, 0, 350, sourceView, {0, 0, 640, 130}, true, runs);
        // Makes the compiler assume the written pixels are read, so it cannot drop the copy as
        // unused work.
        benchmark::ClobberMemory();
    }
}

void KeyedCopySdl(benchmark::State& state, TSurface (*make)(std::mt19937&))
{
    std::mt19937 random(1);
    TSurface source = make(random);
    TSurface dest = Frame(random);
    SDL_SetColorKey(source.get(), SDL_TRUE, KeyColour);
    SDL_SetSurfaceRLE(source.get(), 1);
    SDL_Rect where{0, 350, 640, 130};
    SDL_BlitSurface(source.get(), nullptr, dest.get(), &where); // encodes the runs once
    // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so it is
    // set afresh for each blit.
    for (auto _ : state) {
        where = {0, 350, 640, 130};
        SDL_BlitSurface(source.get(), nullptr, dest.get(), &where);
        benchmark::ClobberMemory();
    }
}

// --- rotation -----------------------------------------------------------------------------

constexpr int RotationAngle = 32;
// The middle of the frame. Even the 256-pixel sprite, turned, reaches only 182 pixels from here,
// so neither side has anything to clip at the frame's edges.
constexpr int CenterX = 320, CenterY = 240;

void RotateOurs(benchmark::State& state, int size)
{
    std::mt19937 random(2);
    TSurface source = Sprite(size, random);
    TSurface dest = Frame(random);
    TPixelView sourceView = ViewOf(source.get());
    sourceView.ColorKey = KeyColour;
    const TPixelView destView = ViewOf(dest.get());
    for (auto _ : state) {
        DrawRotatedPixels(destView, CenterX, CenterY, size, size, sourceView, {0, 0, size, size},
                          0.5, 0.5, RotationAngle, true, 255);
        benchmark::ClobberMemory();
    }
}

struct TPixmanFree {
    void operator()(pixman_image_t* i) const { pixman_image_unref(i); }
};
using TPixmanImage = std::unique_ptr<pixman_image_t, TPixmanFree>;

// The image uses the surface's memory without owning it. Callers declare the surface first, so it
// is destroyed after the image.
TPixmanImage Wrap(pixman_format_code_t format, SDL_Surface* s)
{
    return TPixmanImage(pixman_image_create_bits(format, s->w, s->h,
                                                 static_cast<std::uint32_t*>(s->pixels), s->pitch));
}

void RotatePixman(benchmark::State& state, int size)
{
    std::mt19937 random(2);
    TSurface source = Sprite(size, random);
    TSurface dest = Frame(random);
    // Key-coloured pixels become transparent, the others opaque.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint32_t& p = PixelAt(source.get(), x, y);
            // OVER weighs by alpha and knows no colour key, so the key is turned into alpha:
            // 0x00123456 becomes 0xFF123456, and the key becomes 0, which leaves the frame as it
            // was.
            p = p == KeyColour ? 0 : p | 0xFF000000u;
        }
    TPixmanImage src = Wrap(PIXMAN_a8r8g8b8, source.get());
    TPixmanImage dst = Wrap(PIXMAN_x8r8g8b8, dest.get());
    // Destination to source: about the centre, turned back by the angle.
    const double a = 2 * std::numbers::pi * RotationAngle / 256;
    // The steps apply in the order written: the frame's centre (320, 240) moves to the origin,
    // stays there through the turn and lands on the sprite's centre, (8, 8) for size 16.
    pixman_f_transform f;
    pixman_f_transform_init_translate(&f, -CenterX, -CenterY);
    pixman_f_transform_rotate(&f, nullptr, std::cos(a), -std::sin(a));
    pixman_f_transform_translate(&f, nullptr, size / 2.0, size / 2.0);
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(src.get(), &t);
    pixman_image_set_filter(src.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    // Half the side of the box around the turned square. For size 16 at 45 degrees, 8 * 1.414 =
    // 11.3 rounds up to 12, a 24 x 24 box. The formula holds up to a quarter turn, while sine and
    // cosine are both non-negative.
    const int half = static_cast<int>(std::ceil(size / 2.0 * (std::cos(a) + std::sin(a))));
    for (auto _ : state) {
        // Source and destination offsets are equal, so the transform receives frame coordinates,
        // as it was built for. Box pixels that map outside the sprite read as transparent.
        pixman_image_composite32(PIXMAN_OP_OVER, src.get(), nullptr, dst.get(), CenterX - half,
                                 CenterY - half, 0, 0, CenterX - half, CenterY - half, 2 * half,
                                 2 * half);
        benchmark::ClobberMemory();
    }
}

// --- blend --------------------------------------------------------------------------------

void BlendOurs(benchmark::State& state)
{
    std::mt19937 random(3);
    TSurface source = Frame(random);
    TSurface dest = Frame(random);
    TPixelView sourceView = ViewOf(source.get());
    sourceView.ColorKey = KeyColour; // keyed like the game's items, though no pixel is the key
    const TPixelView destView = ViewOf(dest.get());
    for (auto _ : state) {
        DrawBlendedPixels(destView, {0, 0, FrameWidth, FrameHeight}, sourceView,
                          {0, 0, FrameWidth, FrameHeight}, true, 128);
        benchmark::ClobberMemory();
    }
}

void BlendPixman(benchmark::State& state)
{
    std::mt19937 random(3);
    TSurface source = Frame(random);
    TSurface dest = Frame(random);
    // With x8r8g8b8 the unused top byte is ignored and the source counts as opaque; read as alpha,
    // its zero would make every pixel transparent.
    TPixmanImage src = Wrap(PIXMAN_x8r8g8b8, source.get());
    TPixmanImage dst = Wrap(PIXMAN_x8r8g8b8, dest.get());
    // Pixman's colour channels have 16 bits: 0x8080 is 0x80 repeated, the 128 that BlendOurs
    // passes. Only the mask's alpha matters here.
    const pixman_color_t half{0, 0, 0, 0x8080};
    TPixmanImage mask(pixman_image_create_solid_fill(&half));
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src.get(), mask.get(), dst.get(), 0, 0, 0, 0, 0, 0,
                                 FrameWidth, FrameHeight);
        benchmark::ClobberMemory();
    }
}

void FrameMemcpy(benchmark::State& state)
{
    // The size of to comes from from, which must therefore be declared first. Each copy moves 640
    // * 480 * 4 = 1,228,800 bytes.
    std::vector<std::uint32_t> from(FrameWidth * FrameHeight, 0x123456), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::ClobberMemory();
    }
}

} // namespace

// The last macro argument is passed to the function after the state. Both peers share the name
// before the slash, so one filter selects the pair.
BENCHMARK_CAPTURE(KeyedCopyOurs, landscape, Landscape)->Name("keyed_copy_640x130/volantis");
BENCHMARK_CAPTURE(KeyedCopySdl, landscape, Landscape)->Name("keyed_copy_640x130/sdl");
BENCHMARK_CAPTURE(KeyedCopyOurs, noise, Noise)->Name("keyed_noise_640x130/volantis");
BENCHMARK_CAPTURE(KeyedCopySdl, noise, Noise)->Name("keyed_noise_640x130/sdl");
BENCHMARK_CAPTURE(RotateOurs, 16, 16)->Name("rotate_16x16_a32/volantis");
BENCHMARK_CAPTURE(RotatePixman, 16, 16)->Name("rotate_16x16_a32/pixman");
BENCHMARK_CAPTURE(RotateOurs, 256, 256)->Name("rotate_256x256_a32/volantis");
BENCHMARK_CAPTURE(RotatePixman, 256, 256)->Name("rotate_256x256_a32/pixman");
BENCHMARK(BlendOurs)->Name("blend_640x480_a128/volantis");
BENCHMARK(BlendPixman)->Name("blend_640x480_a128/pixman");
BENCHMARK(FrameMemcpy)->Name("frame_memcpy_640x480x4");
