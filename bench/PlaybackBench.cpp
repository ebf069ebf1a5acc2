// What playing a recording costs each tick, by how many runs it holds: the input of the next tick
// held as the game's playback holds it, across the whole recording and round again.
#include "flights/PlaybackInput.h"
#include "platform/headless/HeadlessInput.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {
// A recording of one-tick runs, the fire key and a turn taking turns: the most runs a file of
// its length can hold.
std::string AlternatingRuns(std::int64_t runs)
{
    std::string text;
    for (std::int64_t tick = 1; tick <= runs; ++tick)
        text += std::to_string(tick) + '-' + std::to_string(tick) + (tick % 2 ? " 32\n" : " 39\n");
    return text;
}

void BM_playback_tick(benchmark::State& state)
{
    const std::int64_t runs = state.range(0);
    THeadlessInput player;
    TPlaybackInput playback(TInputScript::Parse(AlternatingRuns(runs)), player);
    std::int64_t tick = 1;
    for (auto _ : state) {
        playback.HoldTick(tick);
        tick = tick == runs ? 1 : tick + 1;
    }
    state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_playback_tick)->Name("playback_tick")->Arg(100)->Arg(10000)->Arg(1000000);
} // namespace
