# Cross-building for Windows with Debian's mingw-w64 (the posix-thread compilers, for std::thread):
#   cmake -DCMAKE_TOOLCHAIN_FILE=scripts/windows/mingw-toolchain.cmake
#         -DVOLANTIS_WINDOWS_ARCH=x86_64|i686 -DVOLANTIS_WINDOWS_PREFIX=DIR ...
# DIR holds the libraries built for that architecture (scripts/build-windows.sh makes it).
set(VOLANTIS_WINDOWS_ARCH x86_64 CACHE STRING "x86_64 or i686")
set(VOLANTIS_WINDOWS_PREFIX "" CACHE PATH "The libraries built for Windows")
# try_compile reads this file again in a project of its own: hand the two on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VOLANTIS_WINDOWS_ARCH VOLANTIS_WINDOWS_PREFIX)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VOLANTIS_WINDOWS_ARCH})
set(triple ${VOLANTIS_WINDOWS_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${VOLANTIS_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config answers for the Windows libraries only, never the machine's own.
if(VOLANTIS_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${VOLANTIS_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
# 32 bits: SSE2 arithmetic, as on x86_64, so every floating-point result is the same on both (the
# x87 unit's 80-bit intermediates part from the golden flight within a second). And no functions
# split into hot and cold parts: 32-bit mingw's DWARF unwinder cannot find the handler of an
# exception thrown in a cold part, and the program ends (-O2 splits them by default).
if(VOLANTIS_WINDOWS_ARCH STREQUAL "i686")
  set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -fno-reorder-blocks-and-partition")
  set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -fno-reorder-blocks-and-partition")
endif()
# ctest runs the Windows test programs under Wine, a prefix per architecture.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../tests/windows/wine.sh ${VOLANTIS_WINDOWS_ARCH})
