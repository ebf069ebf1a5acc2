#pragma once

#include "platform/Platform.h"
#include "platform/SoundBackend.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/SimulatedClock.h"

#include <cstdint>
#include <memory>

// The headless set of backends, as replays, tests and benchmarks run the game on it: the window
// without a screen at a desktop depth, the simulated clock, scripted input, sound mixed into
// memory by the loopback (or no sound device at all), and text from the system's fonts, which
// are installed as the canvases' glyph source.
struct THeadlessPlatformOptions {
    int DesktopBitCount = 32;
    // How far the clock moves on every read (0: only when advanced by hand).
    std::uint32_t ClockStepPerRead = 0;
    bool Sound = false;
    int SoundRate = TSoundBackend::LoopbackRate; // the loopback's frames per second
};

class THeadlessPlatform {
public:
    explicit THeadlessPlatform(const THeadlessPlatformOptions& options = {});
    THeadlessPlatform(const THeadlessPlatform&) = delete;
    THeadlessPlatform& operator=(const THeadlessPlatform&) = delete;

    THeadlessWindow Window;
    TSimulatedClock Clock;
    THeadlessInput Input;
    const std::unique_ptr<TSoundBackend> Sound;

    // The set as the application takes it.
    TPlatform Platform();
};
