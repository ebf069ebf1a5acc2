// What F12 costs the tick that takes it: before, the pictures folder asked of xdg-user-dir and
// the PNG encoded on the game's thread; now a copy of the frame handed to the writer's thread.
#include "files/ScreenshotWriter.h"
#include "pixels/Rgb24.h"
#include "tools/png/PngWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {
struct TFrame {
    std::vector<std::uint8_t> Memory = std::vector<std::uint8_t>(640 * 480 * 4, 0x5A);
    TPixelView View{Memory.data(), 640 * 4, 640, 480, TPixelFormat::Rgb888(), 0};
};

void BM_screenshot_on_the_tick_before(benchmark::State& state)
{
    TFrame frame;
    for (auto _ : state) {
        const std::unique_ptr<FILE, decltype(&pclose)> answer(
            popen("xdg-user-dir PICTURES 2>/dev/null", "r"), pclose);
        char chunk[256];
        while (answer && std::fgets(chunk, sizeof chunk, answer.get())) {
        }
        benchmark::DoNotOptimize(EncodePng(640, 480, Rgb24FromView(frame.View)));
    }
}
BENCHMARK(BM_screenshot_on_the_tick_before)
    ->Name("screenshot_on_the_tick_before")
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);

void BM_screenshot_on_the_tick(benchmark::State& state)
{
    TFrame frame;
    char pattern[] = "/tmp/volantis-bench-shots-XXXXXX";
    if (!mkdtemp(pattern))
        return state.SkipWithError("no temporary folder");
    {
        std::ostringstream paths;
        TScreenshotWriter writer(pattern, EncodePng, paths, std::cerr);
        std::tm t{};
        for (auto _ : state) {
            writer.Take(frame.View, t);
            // Shots a player takes one by one: the writer is done before the next.
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            state.ResumeTiming();
        }
        // The writer finishes the shots as it goes, off the clock.
    }
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_screenshot_on_the_tick)
    ->Name("screenshot_on_the_tick")
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
} // namespace
