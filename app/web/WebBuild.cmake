# The libraries of the browser build. scripts/build-web.sh builds SDL2, FreeType and SDL2_ttf
# for WebAssembly into VOLANTIS_WEB_LIBS; they are named here file by file, so that nothing of
# the desktop's (its pkg-config files, its headers) can slip in. OpenAL is emscripten's
# (-lopenal, on WebAudio).
set(VOLANTIS_WEB_LIBS "" CACHE PATH "The SDL2, FreeType and SDL2_ttf built for WebAssembly")
foreach(lib SDL2 SDL2_ttf freetype)
  if(NOT EXISTS "${VOLANTIS_WEB_LIBS}/lib/lib${lib}.a")
    message(FATAL_ERROR "lib${lib}.a for WebAssembly is missing in '${VOLANTIS_WEB_LIBS}': "
                        "build the browser version with scripts/build-web.sh")
  endif()
endforeach()
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${VOLANTIS_WEB_LIBS}/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${VOLANTIS_WEB_LIBS}/lib/libSDL2.a)
add_library(PkgConfig::SDL2_TTF INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_TTF INTERFACE ${VOLANTIS_WEB_LIBS}/lib/libSDL2_ttf.a
                      ${VOLANTIS_WEB_LIBS}/lib/libfreetype.a PkgConfig::SDL2)

# The headers are the desktop's OpenAL Soft ones (the same C interface, with the extension
# names our backend asks for at run time); the functions are emscripten's.
file(GLOB VOLANTIS_AL_HEADERS LIST_DIRECTORIES false /usr/include/AL/*.h)
if(NOT VOLANTIS_AL_HEADERS)
  message(FATAL_ERROR "OpenAL Soft's headers are missing: apt-get install libopenal-dev")
endif()
foreach(header IN LISTS VOLANTIS_AL_HEADERS)
  get_filename_component(name ${header} NAME)
  configure_file(${header} ${CMAKE_BINARY_DIR}/openal-ext/AL/${name} COPYONLY)
endforeach()
add_library(PkgConfig::OPENAL INTERFACE IMPORTED)
target_include_directories(PkgConfig::OPENAL INTERFACE ${CMAKE_BINARY_DIR}/openal-ext)
target_link_libraries(PkgConfig::OPENAL INTERFACE openal)

# Every object with exceptions (errors in stored data reach the error box as on the desktop),
# as WebAssembly exceptions.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# Compiled for size: the download is the page's start-up time. The pixel kernels, where a tick
# spends its time, keep the speed options, and so does the link (app/web/CMakeLists.txt).
add_compile_options(-Oz)
