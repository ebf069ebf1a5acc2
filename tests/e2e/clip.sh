#!/usr/bin/env bash
# A flight made a clip (volantis --clip, volantis-replay --clip), read back by Debian's ffmpeg:
# - the golden flight: VP9 1280 x 960 at 50 frames a second, 750 frames, 15 s, Opus at 48 kHz,
#   under 9.5 MB; its first and middle frames against the game's frames at those ticks; its
#   sound as long as the pictures, its loudness following the game's own rendered sound;
# - a stretch (--from, --to) holds that stretch's frames;
# - on a terminal a progress line; SIGINT stops volantis --clip and writes nothing;
# - a damaged link, a flight over 140 s, a stretch outside the flight, an unwritable output and
#   the flight itself as the output are told in one line with the game's exit codes, leaving the
#   output as it was and nothing beside it.
set -euo pipefail
game=$1 replay=$2 golden=$3
here=$(dirname "$0")
for tool in ffmpeg ffprobe python3 cmp; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
work=${KEEP:-$(mktemp -d)}
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
probe() { ffprobe -v error -select_streams "$2" -show_entries "$3" -of default=nw=1:nk=1 "$1"; }
game_frames() { # TICK... -> game frames as raw RGB in $work/gTICK.rgb
  local args=() last=0 t
  for t in "$@"; do args+=(--frame "$t=$work/g$t.png"); [ "$t" -gt "$last" ] && last=$t; done
  "$replay" --ticks "$last" --input "$golden/flight.input" "${args[@]}" >/dev/null
  for t in "$@"; do ffmpeg -v error -y -i "$work/g$t.png" -f rawvideo -pix_fmt rgb24 "$work/g$t.rgb"; done
}
clip_frames() { # CLIP OUT.yuv N... -> those frames (from 0) of the clip, raw 4:2:0
  local clip=$1 out=$2 select="" n
  shift 2
  for n in "$@"; do select+="${select:+ + }eq(n\\,$n)"; done
  ffmpeg -v error -y -i "$clip" -vf "select=$select" -fps_mode passthrough -f rawvideo -pix_fmt yuv420p "$out"
}

# --- the golden flight ---
"$replay" --clip "$golden/flight.input" "$work/golden.webm" 2>"$work/err" || { cat "$work/err"; fail "the golden clip was not made"; }
[ ! -s "$work/err" ] || { cat "$work/err"; fail "a clip made off a terminal printed something"; }
size=$(stat -c %s "$work/golden.webm")
[ "$size" -lt 9500000 ] || fail "the golden clip has $size bytes"
[ "$(probe "$work/golden.webm" v:0 stream=codec_name,width,height,r_frame_rate | tr '\n' ' ')" = "vp9 1280 960 50/1 " ] ||
  fail "the video is $(probe "$work/golden.webm" v:0 stream=codec_name,width,height,r_frame_rate | tr '\n' ' ')"
[ "$(probe "$work/golden.webm" a:0 stream=codec_name,sample_rate,channels | tr '\n' ' ')" = "opus 48000 2 " ] ||
  fail "the sound is $(probe "$work/golden.webm" a:0 stream=codec_name,sample_rate,channels | tr '\n' ' ')"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$work/golden.webm")
[ "$frames" = 750 ] || fail "the golden clip has $frames frames, not 750"
duration=$(probe "$work/golden.webm" v:0 format=duration)
python3 -c "import sys; sys.exit(abs(float('$duration') - 15.0) > 0.001)" || fail "the golden clip lasts $duration s"
echo "golden clip: $size bytes, $frames frames, $duration s"

# Frame n shows tick 1 + 4n: the first and the middle one.
game_frames 1 1501
clip_frames "$work/golden.webm" "$work/golden.yuv" 0 375
python3 "$here/check_clip.py" frames "$work/golden.yuv" "$work/g1.rgb" "$work/g1501.rgb" || fail "the golden clip's frames"

# The game's own mix rendered at the clip's 48 kHz (at 44.1 kHz OpenAL's mix runs 15 ms later).
"$replay" --ticks 3000 --input "$golden/flight.input" --audio "$work/game.wav" --audio-rate 48000 >/dev/null
ffmpeg -v error -y -i "$work/golden.webm" -map 0:a -f s16le -acodec pcm_s16le "$work/golden.raw"
python3 "$here/check_clip.py" sound "$work/golden.raw" "$work/game.wav" 15.0 || fail "the golden clip's sound"

# --- a stretch, by the game itself: ticks 1001 to 1400 are 100 frames, 2 s ---
"$game" --clip "$golden/flight.input" "$work/stretch.webm" --from 1001 --to 1400 2>"$work/err" ||
  { cat "$work/err"; fail "the stretch was not made"; }
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$work/stretch.webm")
[ "$frames" = 100 ] || fail "the stretch has $frames frames, not 100"
game_frames 1001 1201 1397
clip_frames "$work/stretch.webm" "$work/stretch.yuv" 0 50 99
python3 "$here/check_clip.py" frames "$work/stretch.yuv" "$work/g1001.rgb" "$work/g1201.rgb" "$work/g1397.rgb" ||
  fail "the stretch's frames are not the game's at ticks 1001, 1201 and 1397"
echo "stretch: $frames frames of ticks 1001 to 1400"

# --- on a terminal, a progress line rewritten in place; a quit signal stops the work ---
script -qec "'$replay' --clip '$golden/flight.input' '$work/stretch.webm' --from 2601" /dev/null >"$work/tty" </dev/null
tr '\r' '\n' <"$work/tty" | grep -qx "volantis-replay: clip $work/stretch.webm: frame 100 of 100 (100%)" ||
  { cat -A "$work/tty" | tail -3; fail "no progress line on a terminal"; }
[ "$(tr '\r' '\n' <"$work/tty" | grep -c ': frame ')" -ge 50 ] || fail "the progress line was not rewritten as the work went"
mkdir -p "$work/out"
cp "$work/stretch.webm" "$work/out/kept.webm"
# 140 s of the circling flight take the best part of a minute: the signal comes well before.
"$game" --clip "$golden/circling.input" "$work/out/kept.webm" --to 28000 2>"$work/err" &
pid=$!
sleep 1
kill -INT "$pid"
code=0
wait "$pid" || code=$?
[ "$code" = 1 ] && grep -qx "volantis: the clip was stopped; nothing written" "$work/err" ||
  { cat "$work/err"; fail "a clip stopped by SIGINT ended with $code"; }
cmp -s "$work/stretch.webm" "$work/out/kept.webm" || fail "a stopped clip changed the file it was to write"
echo "a progress line on a terminal; SIGINT stops a clip, nothing written"

# --- refused: told in one line, the game's exit code, the output as it was, nothing beside it ---
link=$("$game" --share "$golden/flight.input")
damaged="${link:0:20}$([ "${link:20:1}" = A ] && echo B || echo A)${link:21}"
echo '1-28001 none' >"$work/long.input" # 7001 frames
mkdir -p "$work/out" "$work/folder.webm"
mkfifo "$work/fifo.webm"
ln -s kept.webm "$work/out/link.webm"
printf 'before\n' >"$work/out/kept.webm"
cp "$golden/flight.input" "$work/plain"
refused() { # CODE WORDS -- ARGS...: the line says WORDS, the code is CODE
  local want=$1 words=$2
  shift 3
  local code=0
  "$@" 2>"$work/err" || code=$?
  [ "$code" = "$want" ] || { cat "$work/err"; fail "'$*' ended with $code, not $want"; }
  [ "$(wc -l <"$work/err")" = 1 ] && grep -q "$words" "$work/err" || { cat "$work/err"; fail "'$*' did not say '$words'"; }
  sed 's/^/  told: /' "$work/err"
}
for tool in "$game" "$replay"; do
  name=$(basename "$tool")
  refused 2 "^$name: .*damaged" -- "$tool" --clip "$damaged" "$work/out/kept.webm"
  refused 2 "^$name: the clip would last 140.02 s; a clip lasts at most 140 s" -- "$tool" --clip "$work/long.input" "$work/out/kept.webm"
  refused 2 "^$name: --to 3001 is outside the flight's ticks, 1 to 3000" -- "$tool" --clip "$golden/flight.input" "$work/out/kept.webm" --to 3001
  refused 2 "^$name: --to 10 is before --from 20" -- "$tool" --clip "$golden/flight.input" "$work/out/kept.webm" --from 20 --to 10
  refused 2 "^$name: the flight and the clip name the same file" -- "$tool" --clip "$work/plain" "$work/plain"
  refused 1 "^$name: cannot write $work/plain/clip.webm: " -- "$tool" --clip "$golden/flight.input" "$work/plain/clip.webm"
  refused 1 "^$name: cannot write $work/folder.webm: Is a directory" -- "$tool" --clip "$golden/flight.input" "$work/folder.webm"
  refused 1 "^$name: cannot write $work/fifo.webm: it is not a regular file" -- "$tool" --clip "$golden/flight.input" "$work/fifo.webm"
  refused 1 "^$name: cannot write $work/out/link.webm: it is not a regular file" -- "$tool" --clip "$golden/flight.input" "$work/out/link.webm"
done
[ "$(cat "$work/out/kept.webm")" = before ] || fail "a refused clip changed the file it was to write"
[ "$(ls -A "$work/out" | tr '\n' ' ')" = "kept.webm link.webm " ] && [ -p "$work/fifo.webm" ] || fail "a refused clip left $(ls -A "$work/out" | tr '\n' ' ')"
[ -z "$(ls -A "$work/folder.webm")" ] || fail "a refused clip left files in the folder it named"
[ -z "$(ls -A "$work" | grep -v -x -e golden.webm -e stretch.webm -e out -e folder.webm -e fifo.webm -e plain -e long.input \
        -e err -e tty -e 'g[0-9]*\.png' -e 'g[0-9]*\.rgb' -e '[a-z]*\.yuv' -e game.wav -e golden.raw)" ] ||
  fail "something was left beside the clips: $(ls -A "$work" | tr '\n' ' ')"
echo "refused clips: told, the game's exit codes, nothing written"
