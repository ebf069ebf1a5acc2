# The layering of the house, checked on the source tree:
#   cmake -DROOT=<source tree> -P check_layers.cmake
# Fails on an include of SDL, OpenAL, fontconfig, emscripten, libvpx, libopus, Windows' or
# POSIX's headers outside the folders that wrap them, and on an include from one room of the
# layers into a room above it (or beside it: the backends do not see each other). Folders outside
# the rooms (app, tools, tests, bench, fuzz, assets) sit on top and may include any room.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check_layers.cmake")
endif()

# The rooms, lowest first, each with what it may include besides itself.
set(rooms core pixels platform platform/posix platform/windows platform/sdl platform/openal
          platform/fonts platform/headless platform/web platform/codecs media sprite game flights
          run files clip files/clip)
set(may_core "")
set(may_pixels core)
set(may_platform core pixels)
# What each system does its own way, behind headers of platform/ (one of the two is built).
set(may_platform/posix core pixels platform)
set(may_platform/windows core pixels platform)
set(may_platform/sdl core pixels platform)
set(may_platform/openal core pixels platform)
set(may_platform/fonts core pixels platform)
# The headless set wires the loopback sound output and the system's fonts.
set(may_platform/headless core pixels platform platform/openal platform/fonts)
# The browser's clock, frame loop and page; its window and input are platform/sdl's, wired in
# app/web.
set(may_platform/web core pixels platform)
# The clip's video and sound encoders.
set(may_platform/codecs core pixels platform)
set(may_media core pixels platform)
set(may_sprite core pixels platform media)
set(may_game core pixels platform media sprite assets)
# A flight as data (inputs, trace rows) over the game; the run around a flight (command line,
# the player's settings, pause, the loop) over both; the programs' file access over all three.
set(may_flights core pixels platform media sprite assets game)
set(may_run core pixels platform media sprite assets game flights)
set(may_files core pixels platform media sprite assets game flights run)
# A flight made a clip: replayed on the headless set, encoded through the codecs' interfaces
# (platform/), never a path and never a codec library chosen; --clip (files/clip) reads the
# flight, chooses the codecs and writes the file.
set(may_clip core pixels platform platform/headless media sprite assets game flights run)
set(may_files/clip core pixels platform platform/headless platform/codecs media sprite assets game
    flights run files clip)
# Top-level folders an include can name; those not rooms are above every room.
set(tops ${rooms} app assets tools tests bench fuzz)

# The system libraries and the only folders that may include them: SDL for the window, input and
# clock, the glyph rasteriser, PNG writing in the tools, the benchmarks' peer comparisons and
# the tests that hold our pixel layouts against SDL's.
set(sdl_pattern "^[<\"](SDL2/)?SDL[A-Za-z0-9_]*\\.h[>\"]$")
set(sdl_homes platform/sdl platform/fonts platform/web tools/png bench tests/platform/sdl)
set(openal_pattern "^[<\"](AL/|al\\.h|alc\\.h|alext\\.h|efx\\.h)")
set(openal_homes platform/openal)
set(fontconfig_pattern "^[<\"]fontconfig/")
set(fontconfig_homes platform/fonts)
set(emscripten_pattern "^[<\"]emscripten[/.]")
set(emscripten_homes platform/web)
set(xlib_pattern "^[<\"](X11/|SDL_syswm\\.h)")
set(xlib_homes platform/sdl)
set(windows_pattern "^[<\"]([Ww]indows|winbase|winuser|wincon|winnls|winerror|fileapi|handleapi|processenv|synchapi|consoleapi|shellapi|shlobj|shlwapi|knownfolders|timeapi|mmsystem|objbase|combaseapi|io|direct|share|process|conio|tchar)\\.h[>\"]$")
set(windows_homes platform/windows tests/platform/windows tests/files/windows)
# The POSIX calls (descriptors, FIFOs, signals, locale_t, the process's limits): the system rooms
# wrap them behind platform/'s headers; the X connection's wait in platform/sdl; the tests that
# make FIFOs, links and child processes; the tick timing's process figures.
set(posix_pattern "^[<\"](unistd|fcntl|poll|dirent|pwd|grp|termios|signal|dlfcn|pthread|spawn|sched|langinfo|libgen|glob|fnmatch|ftw|utime|netdb|syslog|strings|sys/[a-z_/]+|arpa/[a-z]+|netinet/[a-z]+)\\.h[>\"]$")
set(posix_homes platform/posix platform/windows platform/sdl tests/files/posix tests/platform/posix
    bench/tick_timing)
# Rooms that hold the game and its runs the same on every system: no system's macros in them.
set(system_neutral_rooms game sprite media flights run clip files files/clip)
set(system_macro_pattern "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif).*(_WIN32|_WIN64|__MINGW|_MSC_VER|__linux__|__unix__|__APPLE__)")
set(codecs_pattern "^[<\"](vpx/|opus[/.]|opus_)")
set(codecs_homes platform/codecs)

# The room (or top folder) a path lies in: the longest matching prefix.
function(room_of path out)
  set(best "")
  foreach(r IN LISTS tops)
    string(LENGTH "${r}" n)
    string(SUBSTRING "${path}" 0 ${n} head)
    string(LENGTH "${path}" len)
    if(head STREQUAL r AND len GREATER n)
      string(SUBSTRING "${path}" ${n} 1 next)
      string(LENGTH "${best}" bn)
      if(next STREQUAL "/" AND n GREATER bn)
        set(best "${r}")
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

function(in_homes path homes out)
  set(found FALSE)
  foreach(h IN LISTS homes)
    string(FIND "${path}" "${h}/" at)
    if(at EQUAL 0)
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Every source below the root, build trees and hidden folders left out.
file(GLOB children RELATIVE "${ROOT}" "${ROOT}/*")
set(files "")
foreach(child IN LISTS children)
  if(NOT IS_DIRECTORY "${ROOT}/${child}" OR child MATCHES "^(build|\\.)")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${child}/*.h" "${ROOT}/${child}/*.hpp"
       "${ROOT}/${child}/*.c" "${ROOT}/${child}/*.cc" "${ROOT}/${child}/*.cpp")
  list(APPEND files ${found})
endforeach()

set(problems "")
set(include_count 0)
set(rooms_seen "")
foreach(file IN LISTS files)
  room_of("${file}" room)
  list(FIND rooms "${room}" room_index)
  if(room_index GREATER_EQUAL 0)
    list(APPEND rooms_seen "${room}")
  endif()
  if(room IN_LIST system_neutral_rooms)
    file(STRINGS "${ROOT}/${file}" conditions REGEX "${system_macro_pattern}")
    foreach(line IN LISTS conditions)
      list(APPEND problems "${file}: ${line}: ${room}/ is the same on every system (what differs lives in platform/posix and platform/windows)")
    endforeach()
  endif()
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"][^>\"]+[>\"])")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    math(EXPR include_count "${include_count} + 1")
    foreach(lib sdl openal fontconfig emscripten xlib windows posix codecs)
      if(target MATCHES "${${lib}_pattern}")
        in_homes("${file}" "${${lib}_homes}" allowed)
        if(NOT allowed)
          string(JOIN ", " homes ${${lib}_homes})
          list(APPEND problems "${file}: includes ${target}, which only ${homes} may include")
        endif()
      endif()
    endforeach()
    # Project includes name their room first; an include without a known folder is a sibling.
    if(room_index GREATER_EQUAL 0 AND target MATCHES "^\"(.*)\"$")
      room_of("${CMAKE_MATCH_1}" target_room)
      if(target_room AND NOT target_room STREQUAL room)
        list(FIND may_${room} "${target_room}" allowed_index)
        if(allowed_index LESS 0)
          list(APPEND problems
               "${file}: includes ${target}: ${room}/ may not include ${target_room}/ (the layers point down only)")
        endif()
      endif()
    endif()
  endforeach()
endforeach()

# A check that saw nothing has checked nothing.
list(REMOVE_DUPLICATES rooms_seen)
foreach(r IN LISTS rooms)
  list(FIND rooms_seen "${r}" seen)
  if(seen LESS 0)
    list(APPEND problems "${r}/: no source files found under ${ROOT}")
  endif()
endforeach()
if(include_count EQUAL 0)
  list(APPEND problems "no includes found under ${ROOT}")
endif()

list(LENGTH files file_count)
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "layering broken:\n  ${text}")
endif()
message(STATUS "layering holds: ${file_count} files, ${include_count} includes")
