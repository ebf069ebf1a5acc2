// volantis-tick-timing: the real game in a real window for some seconds, its tick starts taken
// from the monotonic clock: ticks per second, the spread of the time between tick starts (5 ms
// is on time) and the process's CPU time in % of one core.
// Usage: volantis-tick-timing [SECONDS]   (needs a display, e.g. under xvfb-run)
#include "platform/Application.h"
#include "platform/GlyphSource.h"
#include "platform/fonts/GlyphCache.h"
#include "platform/openal/OpenAlSoundBackend.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/SystemClock.h"
#include "run/GameRun.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    using Clock = std::chrono::steady_clock;
    TSdlWindow window;
    TSystemClock clock;
    TSdlInput input;
    const auto sound = CreateRealSoundBackend();
    TPlatform platform;
    platform.Window = &window;
    platform.Clock = &clock;
    platform.Input = &input;
    platform.Sound = sound.get();
    UseGlyphSource(&TGlyphCache::Shared());
    TApplication application(platform);

    // The first second is start-up and settling; the measured stretch follows.
    std::vector<Clock::time_point> starts;
    starts.reserve(static_cast<std::size_t>(seconds * 250) + 100);
    Clock::time_point measureFrom{};
    double cpuFrom = 0;
    const int code = RunVolantis(application, [&](TForm1& form) {
        const auto tick = form.DXTimer->OnTimer;
        form.DXTimer->OnTimer = [&, tick](TComponent* sender, std::int32_t lag) {
            const auto now = Clock::now();
            if (measureFrom == Clock::time_point{}) {
                measureFrom = now + std::chrono::seconds(1);
            } else if (now >= measureFrom) {
                if (starts.empty())
                    cpuFrom = CpuSeconds();
                starts.push_back(now);
                if (now - starts.front() >= std::chrono::duration<double>(seconds))
                    application.Terminate();
            }
            tick(sender, lag);
        };
    });
    const double cpu = CpuSeconds() - cpuFrom;
    if (code != 0 || starts.size() < 3)
        return 1;
    std::vector<double> gaps;
    for (std::size_t i = 1; i < starts.size(); ++i)
        gaps.push_back(
            std::chrono::duration<double, std::milli>(starts[i] - starts[i - 1]).count());
    const double wall = std::chrono::duration<double>(starts.back() - starts.front()).count();
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double p) { return sorted[static_cast<std::size_t>(p * (sorted.size() - 1))]; };
    std::printf("ticks_per_second=%.1f cpu_percent_of_one_core=%.1f\n",
                static_cast<double>(gaps.size()) / wall, 100.0 * cpu / wall);
    std::printf("tick_gap_ms min=%.3f p1=%.3f p50=%.3f p99=%.3f max=%.3f (on time: 5.000)\n",
                sorted.front(), pct(0.01), pct(0.5), pct(0.99), sorted.back());
    return 0;
}
