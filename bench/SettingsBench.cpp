// The player's files at the sizes their limits allow: every step must grow linearly with the
// file. Run with --benchmark_filter=settings and compare the rates across the sizes.
#include "platform/sdl/ControllerMappingIndex.h"
#include "platform/sdl/SdlKeyMap.h"
#include "run/PlayerSettings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
// One action with n distinct keys (CJK ideographs, three bytes each).
void BM_settings_distinct_keys(benchmark::State& state)
{
    std::string text = "fire = ";
    for (char32_t c = 0x4E00; c < 0x4E00 + static_cast<char32_t>(state.range(0)); ++c) {
        const char name[] = {static_cast<char>(0xE0 | (c >> 12)),
                             static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                             static_cast<char>(0x80 | (c & 0x3F)), ','};
        text.append(name, 4);
    }
    text += "Z\n";
    for (auto _ : state) {
        std::vector<TSettingsProblem> problems;
        benchmark::DoNotOptimize(ReadPlayerSettings(text, KeyFromName, problems));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_settings_distinct_keys)
    ->Name("settings_distinct_keys")
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

// n lines that cannot be read.
void BM_settings_bad_lines(benchmark::State& state)
{
    std::string text;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        text += "x\n";
    for (auto _ : state) {
        std::vector<TSettingsProblem> problems;
        benchmark::DoNotOptimize(ReadPlayerSettings(text, KeyFromName, problems));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_settings_bad_lines)
    ->Name("settings_bad_lines")
    ->Arg(50000)
    ->Arg(500000)
    ->Unit(benchmark::kMillisecond);

// A mappings file of n devices, each with a line of gamecontrollerdb's length.
void BM_settings_controller_mappings(benchmark::State& state)
{
    std::string text;
    for (std::int64_t d = 0; d < state.range(0); ++d) {
        char guid[33];
        std::snprintf(guid, sizeof guid, "03000000%08x0000abcd00000000", static_cast<unsigned>(d));
        text += std::string(guid) +
                ",A Pad With A Long Name,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,"
                "dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,lefttrigger:a2,leftx:a0,"
                "lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,"
                "start:b7,x:b2,y:b3,platform:Linux,\n";
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(TControllerMappingIndex(text, "Linux").Count());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_settings_controller_mappings)
    ->Name("settings_controller_mappings")
    ->Arg(5000)
    ->Arg(53000)
    ->Unit(benchmark::kMillisecond);
} // namespace
