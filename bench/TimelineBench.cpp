// The timeline of a watched flight on the headless set: going to a moment of a 10-minute flight
// (its key frames made), a step back at its dearest (the tick before a key frame's last one),
// the first jump to the end in a fresh game (every key frame made on the way), and the key
// frames of an hour, and what making key frames ahead while watching costs each tick.
#include "flights/FlightPlayback.h"
#include "game/Form1.h"
#include "platform/Application.h"
#include "platform/headless/HeadlessPlatform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace {
constexpr std::int64_t TenMinutes = 10 * 60 * 200, AnHour = 60 * 60 * 200;

// The gun always firing and a turn or a speed key changing five times a second.
std::string BusyFlight(std::int64_t ticks)
{
    std::mt19937 random(11);
    const int keys[] = {37, 39, 107, 109};
    std::string text = "1-" + std::to_string(ticks) + " 32\n";
    for (std::int64_t tick = 1; tick <= ticks; tick += 40)
        text += std::to_string(tick) + '-' + std::to_string(std::min(ticks, tick + 39)) + ' ' +
                std::to_string(keys[random() % 4]) + '\n';
    return text;
}

struct TWatchRig {
    explicit TWatchRig(std::int64_t ticks)
        : playback(TInputScript::Parse(BusyFlight(ticks)), headless.Input, false)
    {
        TPlatform platform = headless.Platform();
        platform.Input = &playback.Input();
        application = std::make_unique<TApplication>(platform);
        form = std::make_unique<TForm1>(*application);
        playback.Start(*form);
        form->Show();
    }
    void GoTo(std::int64_t tick) { playback.GoTo(*form, tick); }

    THeadlessPlatform headless;
    TFlightPlayback playback;
    std::unique_ptr<TApplication> application;
    std::unique_ptr<TForm1> form;
};

void BM_timeline_jump_10_minutes(benchmark::State& state)
{
    TWatchRig rig(TenMinutes);
    rig.GoTo(TenMinutes - 1);
    std::mt19937 random(5);
    for (auto _ : state)
        rig.GoTo(static_cast<std::int64_t>(random() % (TenMinutes - 1)));
}
BENCHMARK(BM_timeline_jump_10_minutes)
    ->Name("timeline_jump_10_minutes")
    ->Unit(benchmark::kMillisecond);

void BM_timeline_step_back(benchmark::State& state)
{
    TWatchRig rig(TenMinutes);
    rig.GoTo(TenMinutes - 1);
    const std::int64_t dearest = TenMinutes / 2 + TKeyFrames::Interval - 1;
    for (auto _ : state) {
        state.PauseTiming();
        rig.GoTo(dearest + 1);
        state.ResumeTiming();
        rig.GoTo(dearest);
    }
}
BENCHMARK(BM_timeline_step_back)->Name("timeline_step_back")->Unit(benchmark::kMillisecond);

void BM_timeline_first_jump_to_the_end(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<TWatchRig>(TenMinutes);
        state.ResumeTiming();
        rig->GoTo(TenMinutes - 1);
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_timeline_first_jump_to_the_end)
    ->Name("timeline_first_jump_to_the_end_10_minutes")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_timeline_key_frames_ahead_each_tick(benchmark::State& state)
{
    auto rig = std::make_unique<TWatchRig>(TenMinutes);
    rig->GoTo(1);
    for (auto _ : state) {
        rig->playback.PrepareKeyFrames(*rig->form, TFlightPlayback::AheadEachTick);
        if (rig->playback.Prepared()) {
            state.PauseTiming();
            rig = std::make_unique<TWatchRig>(TenMinutes);
            rig->GoTo(1);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_timeline_key_frames_ahead_each_tick)
    ->Name("timeline_key_frames_ahead_each_tick")
    ->Unit(benchmark::kMillisecond);

void BM_timeline_key_frames_of_an_hour(benchmark::State& state)
{
    for (auto _ : state) {
        TWatchRig rig(AnHour);
        rig.GoTo(AnHour - 1);
        state.counters["key_frames"] = static_cast<double>(rig.playback.KeyFrames().Count());
        state.counters["bytes"] = static_cast<double>(rig.playback.KeyFrames().Bytes());
    }
}
BENCHMARK(BM_timeline_key_frames_of_an_hour)
    ->Name("timeline_key_frames_of_an_hour")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace
