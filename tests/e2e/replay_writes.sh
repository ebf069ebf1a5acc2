#!/usr/bin/env bash
# Every write volantis-replay's files refuse is told, naming the file and the system's reason, and
# ends the run with exit code 1, as the game does: the trace, the frame hashes, a frame, the sound
# and standard output on /dev/full, and the trace, hashes and a frame on a full 64 KiB tmpfs (in
# a mount namespace of our own, no root needed), where a frame cut short is removed, not left as
# a cut or empty PNG. A file that cannot be made is told with exit code 1; a flight that cannot be
# read with exit code 2 before any file is made.
set -euo pipefail
replay=$1
for tool in unshare mount file; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
fail() { echo "FAIL: $*"; exit 1; }

if [ "${2:-}" = --full-disk ]; then
  work=$3
  mkdir -p "$work/full"
  mount -t tmpfs -o size=64k tmpfs "$work/full" || fail "cannot mount a tmpfs"
  full=$work/full
  for case in "trace|--trace $full/t.csv|$full/t.csv" "hashes|--hashes $full/h.txt|$full/h.txt" \
    "frame|--frame 5=$full/f.png|$full/f.png"; do
    IFS='|' read -r name args target <<<"$case"
    rm -f "$full"/*
    # All but a few KiB of the file system taken, so that a frame does not fit.
    [ "$name" != frame ] || head -c 60000 /dev/zero >"$full/pad"
    rc=0
    # shellcheck disable=SC2086
    "$replay" --ticks 5000 $args 2>"$work/err" >/dev/null || rc=$?
    [ $rc = 1 ] || fail "$name on a full disk: exit code $rc, not 1: $(cat "$work/err")"
    [ "$(cat "$work/err")" = "volantis-replay: cannot write $target: No space left on device" ] ||
      fail "$name on a full disk said: $(cat "$work/err")"
    if [ "$name" = frame ]; then
      [ ! -e "$target" ] || fail "a frame cut short stays: $(ls -l "$target")"
    else
      [ -s "$target" ] || fail "$name on a full disk: nothing of it written"
    fi
    echo "$name on a full 64 KiB disk: told, exit code 1"
  done
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A run that writes everything it is asked to ends with 0 and says nothing.
"$replay" --ticks 50 --trace "$work/t.csv" --hashes "$work/h.txt" --frame 20="$work/f.png" \
  --audio "$work/a.wav" 2>"$work/err" >/dev/null || fail "a good run: exit code $?: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "a good run said: $(cat "$work/err")"
file "$work/f.png" | grep -q 'PNG image data, 640 x 480' || fail "no PNG frame: $(file "$work/f.png")"
[ "$(wc -l <"$work/t.csv")" = 51 ] || fail "the trace has $(wc -l <"$work/t.csv") lines, not 51"

for case in "trace|--trace /dev/full|/dev/full" "hashes|--hashes /dev/full|/dev/full" \
  "frame|--frame 5=/dev/full|/dev/full" "sound|--audio /dev/full|/dev/full" \
  "standard output|--memory-at 5|standard output" \
  "a missing folder|--trace $work/none/t.csv|$work/none/t.csv"; do
  IFS='|' read -r name args target <<<"$case"
  rc=0
  # shellcheck disable=SC2086
  "$replay" --ticks 10 $args 2>"$work/err" >/dev/full || rc=$?
  [ $rc = 1 ] || fail "$name: exit code $rc, not 1: $(cat "$work/err")"
  reason="No space left on device"
  [ "$name" != "a missing folder" ] || reason="No such file or directory"
  # Standard output is /dev/full for every case: told after the file's own line.
  want="volantis-replay: cannot write $target: $reason"
  [ "$(head -n 1 "$work/err")" = "$want" ] || fail "$name said '$(head -n 1 "$work/err")', not '$want'"
  echo "$name refused: told, exit code 1"
done

# A flight that cannot be read is told before any file is made or emptied.
echo old >"$work/keep.csv"
printf '1-5 39\nx\n' >"$work/bad.input"
rc=0
"$replay" --ticks 10 --input "$work/bad.input" --trace "$work/keep.csv" 2>"$work/err" >/dev/null || rc=$?
[ $rc = 2 ] || fail "a bad flight: exit code $rc, not 2"
[ "$(cat "$work/err")" = "volantis-replay: $work/bad.input:2: expected A-B" ] || fail "a bad flight said: $(cat "$work/err")"
[ "$(cat "$work/keep.csv")" = old ] || fail "a bad flight emptied the trace named"
echo "a bad flight: one line, exit code 2, the trace named left as it was"

unshare -rm "$0" "$replay" --full-disk "$work"
