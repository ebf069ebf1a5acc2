// Whole frames of the real game beside the memcpy floor: one complete tick (clear, input,
// movement, removal, layers, aircraft, bullets, countdown, overlay, flip) on the headless
// display, and the presentation of one frame into a real window when a display is present.

#include "game/Form1.h"
#include "platform/Application.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlWindow.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int VkSpace = 32, VkRight = 39;
// Long enough for the gun to fill the air with bullets and the camera to follow the circle.
// The circle drifts, and some thousands of ticks later the bullets leave the screen almost at
// once; starting a fresh game every MeasuredTicks (untimed) keeps every run on the same busy
// stretch, 8 to 21 sprites on screen.
constexpr int WarmUpTicks = 400;
constexpr int MeasuredTicks = 2000;

// The game as the headless replay runs it, its window shown and its keys held.
struct TTickRig {
    explicit TTickRig(int depth)
        : headless({.DesktopBitCount = depth, .ClockStepPerRead = 5}),
          application(headless.Platform())
    {
        application.Title = "Volantis";
        form = std::make_unique<TForm1>(application);
        form->Show();
        headless.Input.SetKey(VkSpace, true);
        headless.Input.SetKey(VkRight, true);
    }

    void Tick() { form->DXTimerTimer(form.get(), 1); }

    THeadlessPlatform headless;
    TApplication application;
    std::unique_ptr<TForm1> form;
};

void Tick(benchmark::State& state, int depth)
{
    auto warmedUp = [depth] {
        auto rig = std::make_unique<TTickRig>(depth);
        for (int i = 0; i < WarmUpTicks; ++i)
            rig->Tick();
        return rig;
    };
    std::unique_ptr<TTickRig> rig = warmedUp();
    int measured = 0;
    for (auto _ : state) {
        if (measured++ == MeasuredTicks) {
            state.PauseTiming();
            rig.reset();
            rig = warmedUp();
            measured = 1;
            state.ResumeTiming();
        }
        rig->Tick();
        benchmark::DoNotOptimize(rig->headless.Window.Picture().Bits);
    }
}

void BM_tick_32bpp(benchmark::State& state)
{
    Tick(state, 32);
}
BENCHMARK(BM_tick_32bpp)->Name("tick_32bpp");

void BM_tick_16bpp(benchmark::State& state)
{
    Tick(state, 16);
}
BENCHMARK(BM_tick_16bpp)->Name("tick_16bpp");

// A 640 x 480 frame in the desktop's format presented into a shown window, as Flip does.
void BM_flip_window_32bpp(benchmark::State& state)
{
    TSdlWindow window;
    TWindowSettings settings;
    settings.Caption = "volantis-bench";
    settings.ClientWidth = 640;
    settings.ClientHeight = 480;
    window.CreateWindow(settings);
    window.ShowWindow();
    TPixelView frame;
    frame.Width = 640;
    frame.Height = 480;
    frame.Pitch = 640 * 4;
    frame.Format = window.DesktopFormat();
    if (frame.Format.BitCount != 32) {
        state.SkipWithError("the display is not 32 bits deep");
        return;
    }
    std::vector<std::uint32_t> pixels(640 * 480);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0x00FFFFFF;
    frame.Bits = reinterpret_cast<std::uint8_t*>(pixels.data());
    TWindowEvent event;
    while (window.PollEvent(event)) {
    }
    for (auto _ : state) {
        if (!window.Present(frame)) {
            state.SkipWithError("the window refused the frame");
            break;
        }
    }
}

// Only where a display can be reached: the window benchmark needs a real screen or Xvfb.
const bool flipRegistered = [] {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    benchmark::RegisterBenchmark("flip_window_32bpp", BM_flip_window_32bpp);
    return true;
}();

} // namespace
