// The frame widened to a larger screen beside a plain memcpy of as many bytes as the picture it
// makes: nearest-neighbour at whole scales (1080p and 4K in the integer mode) and the sharp
// resampling of the aspect mode, into a screen-sized buffer as into SDL's window surface; 8K
// takes whole factors beyond eight.

#include "pixels/ScaledPicture.h"
#include "platform/PicturePlacement.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct TScreen {
    std::vector<std::uint32_t> Frame, Screen;
    TPixelView FrameView, ScreenView;
    TPicturePlacement At;

    TScreen(int width, int height, TFitMode mode)
        : Frame(640 * 480), Screen(static_cast<std::size_t>(width) * height)
    {
        std::mt19937 random(1);
        for (auto& p : Frame)
            p = random() & 0xFFFFFF;
        FrameView = {reinterpret_cast<std::uint8_t*>(Frame.data()),
                     640 * 4,
                     640,
                     480,
                     TPixelFormat::Rgb888(),
                     0};
        ScreenView = {reinterpret_cast<std::uint8_t*>(Screen.data()),
                      width * 4,
                      width,
                      height,
                      TPixelFormat::Rgb888(),
                      0};
        At = PlacePicture(640, 480, width, height, mode, 64);
    }
};

void Scale(benchmark::State& state, int width, int height, TFitMode mode)
{
    TScreen s(width, height, mode);
    TPictureScaler scaler;
    for (auto _ : state) {
        scaler.Draw(s.FrameView, s.ScreenView, s.At);
        benchmark::DoNotOptimize(s.Screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{s.At.Width} * s.At.Height * 4);
}

// The floor: the picture's bytes copied row by row from a picture-sized buffer.
void PictureMemcpy(benchmark::State& state, int width, int height, TFitMode mode)
{
    TScreen s(width, height, mode);
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(s.At.Width) * s.At.Height, 1);
    for (auto _ : state) {
        for (int y = 0; y < s.At.Height; ++y)
            std::memcpy(s.ScreenView.Row(s.At.Top + y) + s.At.Left * 4,
                        picture.data() + static_cast<std::size_t>(y) * s.At.Width,
                        static_cast<std::size_t>(s.At.Width) * 4);
        benchmark::DoNotOptimize(s.Screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{s.At.Width} * s.At.Height * 4);
}

} // namespace

BENCHMARK_CAPTURE(Scale, x2, 1920, 1080, TFitMode::Integer)->Name("scale_integer_1080p/volantis");
BENCHMARK_CAPTURE(PictureMemcpy, x2, 1920, 1080, TFitMode::Integer)
    ->Name("scale_integer_1080p/memcpy");
BENCHMARK_CAPTURE(Scale, x4, 3840, 2160, TFitMode::Integer)->Name("scale_integer_4k/volantis");
BENCHMARK_CAPTURE(PictureMemcpy, x4, 3840, 2160, TFitMode::Integer)
    ->Name("scale_integer_4k/memcpy");
BENCHMARK_CAPTURE(Scale, a1080, 1920, 1080, TFitMode::Aspect)->Name("scale_aspect_1080p/volantis");
BENCHMARK_CAPTURE(PictureMemcpy, a1080, 1920, 1080, TFitMode::Aspect)
    ->Name("scale_aspect_1080p/memcpy");
BENCHMARK_CAPTURE(Scale, a4k, 3840, 2160, TFitMode::Aspect)->Name("scale_aspect_4k/volantis");
BENCHMARK_CAPTURE(PictureMemcpy, a4k, 3840, 2160, TFitMode::Aspect)->Name("scale_aspect_4k/memcpy");
BENCHMARK_CAPTURE(Scale, x9, 7680, 4320, TFitMode::Integer)->Name("scale_integer_8k/volantis");
BENCHMARK_CAPTURE(PictureMemcpy, x9, 7680, 4320, TFitMode::Integer)
    ->Name("scale_integer_8k/memcpy");
