// Volantis: the game on the real window, input, clock and sound. Without options it reads and
// writes no files.
#include "game/CommandLine.h"
#include "game/GameRun.h"
#include "platform/Application.h"
#include "platform/GlyphSource.h"
#include "platform/SoundBackend.h"
#include "platform/fonts/GlyphCache.h"
#include "platform/openal/OpenAlSoundBackend.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/SystemClock.h"

#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const TCommandLine options = ParseCommandLine(args);
    switch (options.Action) {
    case TCommandLine::TAction::Help:
        std::cout << UsageText();
        return 0;
    case TCommandLine::TAction::Version:
        std::cout << VersionText() << '\n';
        return 0;
    case TCommandLine::TAction::Error:
        std::cerr << "volantis: " << options.Error << '\n' << UsageText();
        return 2;
    case TCommandLine::TAction::Play:
        break;
    }

    std::unique_ptr<TSdlWindow> window;
    try {
        window = std::make_unique<TSdlWindow>();
    } catch (const std::exception& e) {
        std::cerr << "volantis: " << e.what() << '\n';
        return 1;
    }
    TSystemClock clock;
    TSdlInput input;
    TPlatform platform;
    platform.Window = window.get();
    platform.Clock = &clock;
    platform.Input = &input;
    // The default output device; where none can be opened the game runs silent.
    const std::unique_ptr<TSoundBackend> sound = CreateRealSoundBackend();
    platform.Sound = sound.get();
    UseGlyphSource(&TGlyphCache::Shared());
    TApplication application(platform);
    return RunVolantis(application);
}
