#!/usr/bin/env bash
# scripts/unless-passed.sh: a check runs again exactly when one of its inputs (a file's content
# or mode, a file added below a folder), its command or a named package's version changed, or
# VOLANTIS_RETEST is set; a failed run leaves no pass; a missing input fails.
#   unless_passed.sh SCRIPT
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
unset VOLANTIS_RETEST UNLESS_PASSED_PACKAGES
mkdir -p "$work/in/deep"
echo one >"$work/in/deep/a"
echo two >"$work/b"
ran=0
check() { # WHAT WANT [ENV...]: runs the counting check once; WANT is ran or skipped
  local what=$1 want=$2 before=$ran
  shift 2
  env "$@" "$script" "$work/stamp" "$work/in" "$work/b" -- bash -c "echo x >>'$work/count'" >/dev/null
  ran=$(wc -l <"$work/count" 2>/dev/null || echo 0)
  if [ "$want" = ran ]; then
    [ "$ran" -gt "$before" ] || fail "$what: not run"
  else
    [ "$ran" = "$before" ] || fail "$what: run again"
  fi
  echo "ok    $what: $want"
}
check "the first time" ran
check "nothing changed" skipped
echo ONE >"$work/in/deep/a"
check "a file below a folder changed" ran
check "then nothing" skipped
chmod +x "$work/b"
check "a mode changed" ran
echo new >"$work/in/deep/c"
check "a file added below a folder" ran
check "VOLANTIS_RETEST" ran VOLANTIS_RETEST=1
check "a package named" ran UNLESS_PASSED_PACKAGES=bash
check "the same package again" skipped UNLESS_PASSED_PACKAGES=bash
check "the package named no more" ran
"$script" "$work/stamp" "$work/in" "$work/b" -- bash -c "echo y >>'$work/count'" >/dev/null
[ "$(wc -l <"$work/count")" -gt "$ran" ] || fail "another command: not run"
ran=$(wc -l <"$work/count")
check "the first command again" ran
# A failed run leaves no pass: the next one runs again.
"$script" "$work/stamp" "$work/in" "$work/b" -- false && fail "a failed command passed"
[ ! -e "$work/stamp" ] || fail "a failed run left its stamp"
"$script" "$work/stamp" "$work/in" "$work/missing" -- true 2>/dev/null && fail "a missing input passed"
echo "ok    a failed run and a missing input leave no pass"
echo "unless-passed: all checks passed"
