// Volantis: takes no command line and reads and writes no files.
#include "game/GameRun.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/SdlInput.h"
#include "platform/SdlWindow.h"
#include "platform/SoundBackend.h"

#include <iostream>
#include <memory>

int main()
{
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
    const std::unique_ptr<TSoundBackend> sound = TSoundBackend::CreateReal();
    platform.Sound = sound.get();
    TApplication application(platform);
    return RunVolantis(application);
}
