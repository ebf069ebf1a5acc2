# Proves the layering check fails where it must: on a copy of the source tree, each planted
# include below must make it fail and name the planted file; the untouched copy must pass.
#   cmake -DROOT=<source tree> -DCHECK=<check_layers.cmake> -DWORK=<scratch dir> -P self_test.cmake
cmake_minimum_required(VERSION 3.25)
foreach(v ROOT CHECK WORK)
  if(NOT ${v})
    message(FATAL_ERROR "usage: cmake -DROOT=... -DCHECK=... -DWORK=... -P self_test.cmake")
  endif()
endforeach()

set(tree "${WORK}/tree")
file(REMOVE_RECURSE "${tree}")
file(MAKE_DIRECTORY "${tree}")
file(GLOB children RELATIVE "${ROOT}" "${ROOT}/*")
foreach(child IN LISTS children)
  if(IS_DIRECTORY "${ROOT}/${child}" AND NOT child MATCHES "^(build|\\.)")
    file(COPY "${ROOT}/${child}" DESTINATION "${tree}"
         FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp" PATTERN "*.c" PATTERN "*.cc" PATTERN "*.cpp")
  endif()
endforeach()

function(run_check result output)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${tree} -P "${CHECK}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the untouched tree fails the check:\n${out}")
endif()

# file | line planted
set(plants
  "game/PlantedSdl.cpp|#include <SDL.h>"
  "game/PlantedSdl2.cpp|#include <SDL2/SDL.h>"
  "sprite/PlantedAl.h|#include <AL/al.h>"
  "media/PlantedFontconfig.cpp|#include <fontconfig/fontconfig.h>"
  "platform/openal/PlantedXlib.cpp|#include <X11/Xlib.h>"
  "platform/PlantedSdlTtf.cpp|#include <SDL_ttf.h>"
  "platform/openal/PlantedSdl.cpp|#include <SDL.h>"
  "tools/replay/PlantedAl.cpp|#include <AL/alc.h>"
  "game/PlantedEmscripten.cpp|#include <emscripten.h>"
  "platform/sdl/PlantedEmscripten.cpp|#include <emscripten/html5.h>"
  "platform/web/PlantedSibling.cpp|#include \"platform/sdl/SdlWindow.h\""
  "tests/game/PlantedSdl.cpp|#include <SDL.h>"
  "core/PlantedUp.h|#include \"pixels/PixelIo.h\""
  "pixels/PlantedUp.cpp|#include \"platform/Canvas.h\""
  "platform/PlantedBackend.cpp|#include \"platform/sdl/SdlWindow.h\""
  "platform/sdl/PlantedSibling.cpp|#include \"platform/openal/OpenAlOutput.h\""
  "media/PlantedUp.cpp|#include \"sprite/Sprite.h\""
  "sprite/PlantedUp.cpp|#include \"game/Form1.h\""
  "game/PlantedBackend.cpp|#include \"platform/headless/HeadlessWindow.h\""
  "game/PlantedTool.cpp|#include \"tools/png/PngWriter.h\""
  "game/PlantedFlights.cpp|#include \"flights/Trace.h\""
  "game/PlantedRun.h|#include \"run/GameRun.h\""
  "game/PlantedFiles.cpp|#include \"files/FileAccess.h\""
  "flights/PlantedUp.cpp|#include \"run/CommandLine.h\""
  "flights/PlantedSdl.cpp|#include <SDL.h>"
  "run/PlantedUp.cpp|#include \"files/PlayerFiles.h\""
  "run/PlantedBackend.cpp|#include \"platform/sdl/SdlKeyMap.h\""
  "files/PlantedApp.cpp|#include \"app/Screenshot.h\""
  "files/PlantedTool.cpp|#include \"tools/png/PngWriter.h\""
  "files/PlantedBackend.cpp|#include \"platform/headless/HeadlessWindow.h\""
  "platform/sdl/PlantedWindows.cpp|#include <windows.h>"
  "game/PlantedShell.cpp|#include <shellapi.h>"
  "platform/posix/PlantedSibling.cpp|#include \"platform/windows/WideText.h\""
  "platform/PlantedSystem.cpp|#include \"platform/posix/Nothing.h\""
  "game/PlantedSystemMacro.cpp|#ifdef _WIN32"
  "run/PlantedSystemMacro.h|#if defined(__linux__)"
  "flights/PlantedSystemMacro.cpp|#  elif _MSC_VER"
  "clip/PlantedVpx.cpp|#include <vpx/vpx_encoder.h>"
  "files/clip/PlantedOpus.cpp|#include <opus.h>"
  "tools/replay/PlantedOpus.cpp|#include <opus/opus.h>"
  "clip/PlantedFiles.cpp|#include \"files/FileAccess.h\""
  "clip/PlantedCodecs.cpp|#include \"platform/codecs/ClipCodecs.h\""
  "platform/codecs/PlantedSibling.cpp|#include \"platform/openal/OpenAlOutput.h\""
  "files/PlantedClip.cpp|#include \"clip/FlightClip.h\""
  "files/clip/PlantedBackend.cpp|#include \"platform/sdl/SdlWindow.h\""
  "files/PlantedUnistd.cpp|#include <unistd.h>"
  "files/PlantedStat.h|#include <sys/stat.h>"
  "files/clip/PlantedFcntl.cpp|#include <fcntl.h>"
  "app/PlantedPoll.cpp|#include <poll.h>"
  "tools/replay/PlantedUnistd.cpp|#include <unistd.h>"
  "game/PlantedDirent.cpp|#include <dirent.h>"
  "platform/openal/PlantedPthread.cpp|#include <pthread.h>"
  "tests/game/PlantedFcntl.cpp|#include <fcntl.h>"
  "files/PlantedIo.cpp|#include <io.h>"
  "tools/replay/PlantedWindows.cpp|#include <windows.h>"
  "app/PlantedFileApi.cpp|#include <fileapi.h>"
  "files/PlantedSystemMacro.cpp|#ifdef _WIN32"
  "files/PlantedReplay.cpp|#include \"tools/replay/AudioFile.h\""
  "files/clip/PlantedApp.cpp|#include \"app/Timedemo.h\""
  "files/clip/PlantedSystemMacro.cpp|#if defined(__linux__)")
foreach(plant IN LISTS plants)
  string(FIND "${plant}" "|" bar)
  string(SUBSTRING "${plant}" 0 ${bar} file)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${plant}" ${after} -1 line)
  file(WRITE "${tree}/${file}" "${line}\n")
  run_check(code out)
  file(REMOVE "${tree}/${file}")
  if(code EQUAL 0)
    message(FATAL_ERROR "the check passed with ${line} planted in ${file}")
  endif()
  string(FIND "${out}" "${file}" named)
  if(named LESS 0)
    message(FATAL_ERROR "the check failed on ${file} without naming it:\n${out}")
  endif()
endforeach()
list(LENGTH plants n)
message(STATUS "the layering check failed on each of ${n} planted includes")
