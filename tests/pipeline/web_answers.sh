#!/usr/bin/env bash
# The committed configure answers of the WebAssembly libraries hold for the installed versions on
# a machine that has never built them (an empty cache, another home), and are refused when they
# would be asked with other inputs: EMCC_CFLAGS poisoned, compiler flags from the environment,
# another clang behind emscripten.
# usage: web_answers.sh BUILD-WEB-SCRIPT
set -euo pipefail
build_web=$1
command -v emcmake >/dev/null || { echo "emscripten is not installed (scripts/install-deps.sh web)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
unset EMCC_CFLAGS EM_LLVM_ROOT CFLAGS CXXFLAGS CPPFLAGS LDFLAGS VOLANTIS_WEB_ASK_AGAIN XDG_CACHE_HOME
export VOLANTIS_WEB_CACHE=$work/cache HOME=$work/home
mkdir -p "$HOME"

"$build_web" --check-answers >"$work/out" 2>&1 ||
  { cat "$work/out"; fail "the committed answers do not hold on a fresh machine (record them anew:" \
    "VOLANTIS_WEB_ASK_AGAIN=1 scripts/build-web.sh --deps-only, then copy the cache's answers/)"; }
[ "$(grep -c ' hold here$' "$work/out")" -eq 3 ] || { cat "$work/out"; fail "not every library was checked"; }

mkdir "$work/llvm"
ln -s /usr/bin/clang-14 "$work/llvm/clang"
# name=value: each planted in turn must be refused for every library, and the refusal must name it.
for plant in EMCC_CFLAGS=-DPOISON CFLAGS=-O0 LDFLAGS=-s EM_LLVM_ROOT="$work/llvm"; do
  if env "$plant" "$build_web" --check-answers >"$work/out" 2>&1; then
    cat "$work/out"
    fail "answers accepted with $plant"
  fi
  [ "$(grep -c 'recorded with other inputs' "$work/out")" -eq 3 ] ||
    { cat "$work/out"; fail "not every library refused with $plant"; }
done
echo "web_answers: the answers hold here and are refused with other inputs"
