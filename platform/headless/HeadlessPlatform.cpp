/*
 * Builds the window, clock, input and sound for a run without a screen, and lends them out as
 * plain pointers, which stay valid only while the THeadlessPlatform that owns them lives.
 */
#include "platform/headless/HeadlessPlatform.h"

#include "platform/GlyphSource.h"
#include "platform/fonts/GlyphCache.h"
#include "platform/openal/OpenAlSoundBackend.h"

THeadlessPlatform::THeadlessPlatform(const THeadlessPlatformOptions& options)
    : Window(options.DesktopBitCount), Clock(0, options.ClockStepPerRead),
      Sound(options.Sound ? CreateLoopbackSoundBackend(options.SoundRate)
                          : TSoundBackend::CreateNone())
{
    UseGlyphSource(&TGlyphCache::Shared());
}

TPlatform THeadlessPlatform::Platform()
{
    TPlatform platform;
    platform.Window = &Window;
    platform.Clock = &Clock;
    platform.Input = &Input;
    platform.Sound = Sound.get();
    return platform;
}
