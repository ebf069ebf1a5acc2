#!/usr/bin/env bash
# ccache with the compiler check scripts/build-web.sh gives it (scripts/web-toolchain.sh) serves a
# WebAssembly object only to a compile with the same toolchain and EMCC_ flags: an object built
# with -DPOISON in EMCC_CFLAGS is not given to a build without it, nor one made by one clang to
# another, while the very same compile again is served.
# usage: web_ccache.sh WEB-TOOLCHAIN-SCRIPT
set -euo pipefail
identity=$1
for tool in em++:emscripten ccache:ccache; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "${tool%%:*} is not installed (scripts/install-deps.sh web: ${tool#*:})"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
unset EMCC_CFLAGS EM_LLVM_ROOT CCACHE_DISABLE CCACHE_RECACHE
export CCACHE_DIR=$work/ccache CCACHE_COMPILERCHECK=$identity
cd "$work"
printf '#ifdef POISON\nint poisoned_object = 1;\n#endif\nint clean_object = 2;\n' >t.cpp

hits() { ccache --print-stats | sed -n 's/^direct_cache_hit\t//p'; }
compile() { # OBJECT: compiles t.cpp through ccache, says whether it was served from the cache
  local before
  before=$(hits)
  ccache em++ -c t.cpp -o "$1" || fail "em++ failed"
  [ "$(hits)" -gt "$before" ] && echo served || echo compiled
}
poisoned() { grep -q poisoned_object "$1"; }

[ "$(EMCC_CFLAGS=-DPOISON compile poisoned.o)" = compiled ] || fail "a first compile was served"
poisoned poisoned.o || fail "EMCC_CFLAGS did not reach the compiler: this test would see nothing"
[ "$(EMCC_CFLAGS=-DPOISON compile again.o)" = served ] ||
  fail "the same compile again was not served: ccache caches nothing here"
[ "$(compile clean.o)" = compiled ] || fail "the object built with -DPOISON was served without it"
poisoned clean.o && fail "the object built without -DPOISON holds the poisoned symbol"

# Another clang behind emscripten (its LLVM_ROOT a folder of wrappers of the real one): one made
# by the first is served to the same, not to the wrappers rewritten as another build of them.
mkdir llvm
wrappers() { # WHAT: writes the wrappers, WHAT in each
  local tool
  for tool in clang clang++ clang-14 clang++-14 wasm-ld wasm-ld-14 llvm-ar llvm-nm llvm-ranlib; do
    printf '#!/bin/sh\n# %s\nexec /usr/bin/%s "$@"\n' "$1" "$tool" >"llvm/$tool"
    chmod +x "llvm/$tool"
  done
}
wrappers "one clang"
[ "$(EM_LLVM_ROOT=$work/llvm compile one.o)" = compiled ] || fail "an object of another clang was served"
[ "$(EM_LLVM_ROOT=$work/llvm compile one-again.o)" = served ] ||
  fail "the same clang's object was not served"
wrappers "another clang, built anew"
[ "$(EM_LLVM_ROOT=$work/llvm compile other.o)" = compiled ] ||
  fail "an object of the clang before was served to another"
[ "$(compile clean-again.o)" = served ] || fail "the clean compile again was not served"
echo "web_ccache: objects are served only to the same toolchain and flags"
