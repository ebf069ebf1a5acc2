// Volantis: the game on the real window, input, clock and sound. Without options it reads and
// writes no files.
#include "app/Screenshot.h"
#include "app/Timedemo.h"
#include "game/CommandLine.h"
#include "game/FlightPlayback.h"
#include "game/GameRun.h"
#include "game/InputRecording.h"
#include "game/InputScriptFile.h"
#include "game/Pause.h"
#include "game/ProgramKeys.h"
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
#include <optional>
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

    // A recorded flight to play is read first: a file that is not one ends the program as a wrong
    // option does, before any file is made or window opened.
    const bool timed = !options.TimedemoFile.empty();
    std::optional<TInputScript> flight;
    if (const std::string& path = timed ? options.TimedemoFile : options.PlayFile; !path.empty()) {
        try {
            flight = ReadInputScriptFile(path);
        } catch (const std::exception& e) {
            std::cerr << "volantis: " << e.what() << '\n' << UsageText();
            return 2;
        }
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
        window = std::make_unique<TSdlWindow>(options.Scale, options.Fullscreen);
    } catch (const std::exception& e) {
        std::cerr << "volantis: " << e.what() << '\n';
        return 1;
    }
    // A timed flight runs on game time that never waits; every other on the real clock.
    const std::unique_ptr<TClock> clock =
        timed ? std::unique_ptr<TClock>(new TNoWaitClock) : std::make_unique<TSystemClock>();
    TSdlInput input;
    std::optional<TFlightPlayback> playback;
    if (flight)
        playback.emplace(std::move(*flight), input, options.Continue);
    TInputBackend& played = playback ? playback->Input() : input;
    TRecordingInput recordingInput(played);
    TInputRecordWriter recordWriter(record);
    TPlatform platform;
    platform.Window = window.get();
    platform.Clock = clock.get();
    platform.Input = record.is_open() ? &recordingInput : &played;
    // The default output device; where none can be opened the game runs silent.
    const std::unique_ptr<TSoundBackend> sound = CreateRealSoundBackend();
    platform.Sound = sound.get();
    UseGlyphSource(&TGlyphCache::Shared());
    TApplication application(platform);
    // SDL turns SIGINT and SIGTERM into a close request (its handler only sets a flag that the
    // event loop reads), so every way out ends the loop and the files below are completed.
    std::int64_t tick = 0;
    std::unique_ptr<TPause> pause;
    std::optional<TTimedemo> timedemo;
    if (timed)
        timedemo.emplace();
    const int code = RunVolantis(application, [&](TForm1& form) {
        pause = std::make_unique<TPause>(form);
        AddProgramKeys(form, *pause, [&form] { TakeScreenshot(form); });
        if (timedemo)
            timedemo->Attach(form);
        if (playback)
            playback->Start(form);
        form.DXTimer->AfterTimer = [&] {
            ++tick;
            if (trace.is_open())
                trace << TraceRow(form, tick) << '\n';
            if (record.is_open())
                recordWriter.Add(recordingInput.TakeTick());
            if (timedemo)
                timedemo->AfterTick();
            if (playback)
                playback->AfterTick(form, tick);
        };
    });
    if (timedemo && code == 0)
        std::cout << timedemo->Summary() << std::endl;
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
