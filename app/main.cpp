// Volantis: the game on the real window, input, clock and sound. Without options it reads and
// writes no files.
#include "game/CommandLine.h"
#include "game/GameRun.h"
#include "game/InputRecording.h"
#include "game/Trace.h"
#include "platform/Application.h"
#include "platform/GlyphSource.h"
#include "platform/SoundBackend.h"
#include "platform/fonts/GlyphCache.h"
#include "platform/openal/OpenAlSoundBackend.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/SystemClock.h"

#include <fstream>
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

    // The files are made before the window, so that a wrong path is told at once.
    std::ofstream trace, record;
    for (auto [file, path] :
         {std::pair{&trace, &options.TraceFile}, {&record, &options.RecordFile}})
        if (!path->empty()) {
            file->open(*path, std::ios::binary | std::ios::trunc);
            if (!*file) {
                std::cerr << "volantis: cannot write " << *path << '\n';
                return 1;
            }
        }
    if (trace.is_open())
        trace << TraceHeader() << '\n';

    std::unique_ptr<TSdlWindow> window;
    try {
        window = std::make_unique<TSdlWindow>(
            TSdlWindowOptions{options.Scale, options.Fullscreen, options.Fit, options.Renderer});
    } catch (const std::exception& e) {
        std::cerr << "volantis: " << e.what() << '\n';
        return 1;
    }
    TSystemClock clock;
    TSdlInput input;
    TRecordingInput recordingInput(input);
    TInputRecordWriter recordWriter(record);
    TPlatform platform;
    platform.Window = window.get();
    platform.Clock = &clock;
    platform.Input = record.is_open() ? static_cast<TInputBackend*>(&recordingInput) : &input;
    // The default output device; where none can be opened the game runs silent.
    const std::unique_ptr<TSoundBackend> sound = CreateRealSoundBackend();
    platform.Sound = sound.get();
    UseGlyphSource(&TGlyphCache::Shared());
    TApplication application(platform);
    // SDL turns SIGINT and SIGTERM into a close request (its handler only sets a flag that the
    // event loop reads), so every way out ends the loop and the files below are completed.
    std::int64_t tick = 0;
    const int code = RunVolantis(application, [&](TForm1& form) {
        if (!trace.is_open() && !record.is_open())
            return;
        form.DXTimer->AfterTimer = [&] {
            ++tick;
            if (trace.is_open())
                trace << TraceRow(form, tick) << '\n';
            if (record.is_open())
                recordWriter.Add(recordingInput.TakeTick());
        };
    });
    if (record.is_open())
        recordWriter.Finish();
    for (std::ofstream* file : {&trace, &record})
        if (file->is_open()) {
            file->close();
            if (!*file) {
                std::cerr << "volantis: a recording file could not be written in full\n";
                return 1;
            }
        }
    return code;
}
