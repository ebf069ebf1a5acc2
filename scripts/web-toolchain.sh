#!/usr/bin/env bash
# Prints what emscripten's compilers make an object or a configure check from besides their
# command line and the files they read: emscripten's own scripts and configuration, the clang,
# wasm-ld, binaryen and node it runs (each by path, size and date, which are the package's, so
# two machines with the same packages print the same) and the variables of the environment it
# reads (EMCC_CFLAGS and the rest; EM_CACHE only moves its cache). em++ is a small wrapper script,
# so this is what ccache checks as the compiler (scripts/build-web.sh) and part of what the
# WebAssembly libraries' configure answers are recorded with.
set -eu
root=/usr/share/emscripten
config=${EM_CONFIG:-$root/.emscripten}
[ -e "$config" ] || config=$HOME/.emscripten
setting() { sed -n "s/^$1 *= *['\"]\([^'\"]*\)['\"].*/\1/p" "$config" | head -n1; }
llvm=${EM_LLVM_ROOT:-$(setting LLVM_ROOT)}
binaryen=${EM_BINARYEN_ROOT:-$(setting BINARYEN_ROOT)}
node=${EM_NODE_JS:-$(setting NODE_JS)}
echo "emscripten $(cat "$root/emscripten-version.txt")"
# Debian's emscripten runs clang-14 and clang++-14 (CLANG_ADD_VERSION in its configuration).
tools=()
for f in "$llvm"/clang "$llvm"/clang-[0-9]* "$llvm"/clang++* "$llvm"/wasm-ld*; do
  [ -e "$f" ] && tools+=("$f")
done
stat -L -c '%n %s %Y' "$root/emcc.py" "$root/em++.py" "$root/emscripten.py" "$root/tools/shared.py" \
  "$root/cmake/Modules/Platform/Emscripten.cmake" "$config" "${tools[@]}" \
  "$binaryen/bin/wasm-opt" "$node"
env | grep -E '^(EMCC_|EM_|EMMAKEN_)' | grep -v '^EM_CACHE=' | LC_ALL=C sort || true
