# What a real configure found, read back by scripts/build-web.sh instead of asking again
# when it would ask with the very same inputs:
# input emscripten 3.1.6
# input /usr/share/emscripten/emcc.py 160029 1657468347
# input /usr/share/emscripten/em++.py 477 1657468347
# input /usr/share/emscripten/emscripten.py 35734 1645649599
# input /usr/share/emscripten/tools/shared.py 26680 1657468347
# input /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake 27299 1657468347
# input /usr/share/emscripten/.emscripten 1890 1657468347
# input /usr/bin/clang 141216 1676635049
# input /usr/bin/clang-14 141216 1676635049
# input /usr/bin/clang++ 141216 1676635049
# input /usr/bin/clang++-14 141216 1676635049
# input /usr/bin/wasm-ld 4765400 1676635049
# input /usr/bin/wasm-ld-14 4765400 1676635049
# input /usr/bin/wasm-opt 757288 1653740115
# input /usr/bin/node 98932688 1774321416
# input EM_FROZEN_CACHE=
# input cmake version 3.25.1
# input option -G
# input option Ninja
# input option -DCMAKE_BUILD_TYPE=Release
# input option -DCMAKE_INSTALL_PREFIX=@PREFIX@
# input option -DCMAKE_PREFIX_PATH=@PREFIX@
# input option -DCMAKE_FIND_ROOT_PATH=@PREFIX@
# input option -DBUILD_SHARED_LIBS=OFF
# input option -DSDL2TTF_HARFBUZZ=OFF
# input option -DSDL2TTF_VENDORED=OFF
# input option -DSDL2TTF_SAMPLES=OFF
set(LIBC_IS_GLIBC "" CACHE INTERNAL "")
