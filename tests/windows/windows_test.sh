#!/usr/bin/env bash
# The Windows build under Wine, one architecture per run (./test.sh runs x86_64 and i686):
#   tests/windows/windows_test.sh x86_64|i686 WINDOWS-BUILD-DIR PACKED LINUX-BUILD-DIR
# PACKED is what scripts/build-windows.sh wrote (PACKED/, PACKED.zip, PACKED-setup.exe);
# LINUX-BUILD-DIR holds the Linux volantis and volantis-replay the results are held against.
# - the unit tests: each test executable runs once under Wine (ctest names the executable, its
#   output the failed test);
# - the zip holds the exes, the DLLs they import (none of Windows' own), the font, README, LICENSE
#   and the licences, and runs unpacked with nothing else on the DLL path;
# - the golden flight under volantis-replay.exe: the golden trace and frame hashes, and the same
#   audio WAV as Linux's replay;
# - --clip of the golden flight: a WebM of VP9 1280 x 960 at 50 frames a second and Opus, 750
#   frames and 15 s, its sound following the game's, its first frame as Linux's clip has it;
# - --share prints Linux's link, --help the Windows folders; in a real window under Xvfb: the settings file in
#   %APPDATA%\Volantis read (scale 2: a 1280 x 960 window), the sky shown, a key turns the
#   aircraft, F12 saves a PNG in the Pictures folder, Escape ends it with exit code 0 and the
#   state file in %LOCALAPPDATA%\Volantis is written; --play LINK replays the golden trace;
# - the installer installs silently (/S), the installed game runs, the uninstaller leaves nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
[ $# -ge 4 ] || { echo "usage: $0 x86_64|i686 WINDOWS-BUILD-DIR PACKED LINUX-BUILD-DIR" >&2; exit 2; }
arch=$1 build=$(realpath "$2") packed=$(realpath -m "$3") linux=$(realpath "$4")
golden=$top/tests/golden
wine=$here/wine.sh
for tool in xvfb-run xdotool import convert unzip python3 cmp ffmpeg ffprobe; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh windows)"; exit 1; }
done
fail() { echo "FAIL ($arch): $*"; exit 1; }
step() { echo "-- $arch: $*"; }

# What the results depend on: the programs tested (the packed folder's bytes, not its dates), the
# installer's script, the unit tests, the Linux programs held against, the goldens and these
# scripts. A second run with all of it unchanged since it passed runs nothing
# (VOLANTIS_RETEST=1 runs it anyway), as scripts/ctest-changed.py does for ctest.
inputs_hash() {
  (cd "$packed" && find . -type f | LC_ALL=C sort | xargs sha256sum)
  sha256sum "$build"/tests/*.exe "$linux/volantis" "$linux/volantis-replay" "$golden"/* \
    "$here"/*.sh "$top/packaging/windows/volantis.nsi" "$top/tests/e2e/golden.sh" \
    "$top/tests/e2e/check_clip.py"
  dpkg-query -W -f='${Package} ${Version}\n' wine wine64 nsis 2>/dev/null
}
passed=$build/windows-test.passed

if [ "${5:-}" != --inside ]; then
  hash=$(inputs_hash | sha256sum | cut -d' ' -f1)
  if [ -z "${VOLANTIS_RETEST:-}" ] && [ "$(cat "$passed" 2>/dev/null)" = "$hash" ]; then
    echo "windows ($arch): nothing changed since it passed ($passed)"
    exit 0
  fi
  rm -f "$passed"
  # --- the unit tests ---
  step "unit tests, each executable once under Wine"
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j"${JOBS:-2}" ||
    fail "unit tests failed (above)"
  # The whole display part runs under an X server of its own.
  exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1600x1200x24 -noreset" "$0" "$@" --inside
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# --- the zip ---
step "the zip"
unzip -q "$packed.zip" -d "$work/unzipped"
folder=$work/unzipped/$(basename "$packed")
for f in volantis.exe volantis-replay.exe ms_sans_serif.ttf README.md LICENSE \
         licences/OpenAL-Soft-COPYING.txt licences/OpenAL-Soft-source.txt SDL2.dll SDL2_ttf.dll \
         SDL2_image.dll OpenAL32.dll libstdc++-6.dll libvpx-7.dll libopus-0.dll \
         licences/libvpx7.txt licences/libopus0.txt; do
  [ -e "$folder/$f" ] || fail "the zip has no $f"
done
grep -q "openal-soft 1:1.19.1-2" "$folder/licences/OpenAL-Soft-source.txt" ||
  fail "OpenAL Soft's source note does not name its source package"
objdump=$arch-w64-mingw32-objdump
case "$arch" in
  x86_64) own=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows ;;
  i686) own=/usr/lib/i386-linux-gnu/wine/i386-windows ;;
esac
[ -d "$own" ] || fail "$own is missing: Wine for $arch is not installed"
for exe in "$folder"/*.exe "$folder"/*.dll; do
  while read -r dll; do
    [ -e "$folder/$dll" ] && continue
    # Windows' own, never shipped: what Wine itself provides.
    [ -e "$own/${dll,,}" ] ||
      fail "$(basename "$exe") imports $dll, which is neither in the zip nor Windows'"
  done < <("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p')
done
for dll in "$folder"/*.dll; do
  case "$(basename "${dll,,}")" in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | advapi32.dll | shell32.dll | ole32.dll | winmm.dll)
      fail "the zip ships Windows' own $(basename "$dll")" ;;
  esac
done
echo "the zip: $(cd "$folder" && ls | tr '\n' ' ')"

# Nothing but the unpacked folder: no DLL path.
run() { env -u VOLANTIS_WINE_DLLS "$wine" "$arch" "$@"; }
replay=$work/replay.sh
printf '#!/bin/sh\nexec env -u VOLANTIS_WINE_DLLS "%s" %s "%s" "$@"\n' "$wine" "$arch" \
  "$folder/volantis-replay.exe" >"$replay"
chmod +x "$replay"

# --- the golden flight: trace, frame hashes and sound ---
step "the golden flight under volantis-replay.exe"
SDL_AUDIODRIVER=dummy "$top/tests/e2e/golden.sh" "$replay" "$golden" || fail "the golden flight differs"
"$replay" --ticks 3000 --input "$golden/flight.input" --audio "$work/windows.wav" >/dev/null
LC_ALL=C "$linux/volantis-replay" --ticks 3000 --input "$golden/flight.input" \
  --audio "$work/linux.wav" >/dev/null
cmp "$work/windows.wav" "$work/linux.wav" || fail "the golden flight's sound differs from Linux's"
echo "the sound: $(stat -c %s "$work/windows.wav") bytes, as on Linux"

# --- --clip: the golden flight as a WebM, read back by ffmpeg ---
step "--clip of the golden flight"
probe() { ffprobe -v error -select_streams "$2" -show_entries "$3" -of default=nw=1:nk=1 "$1" | tr '\n' ' '; }
game=$folder/volantis.exe
# Over a file of that name, which the clip replaces whole (two files are told apart by their
# file index, not a stat's inode, which Windows leaves 0).
echo "an older clip" >"$work/windows.webm"
run "$game" --clip "$golden/flight.input" "$work/windows.webm" 2>"$work/clip.err" ||
  fail "--clip: $(cat "$work/clip.err")"
[ "$(probe "$work/windows.webm" v:0 stream=codec_name,width,height,r_frame_rate)" = "vp9 1280 960 50/1 " ] ||
  fail "the clip's video is $(probe "$work/windows.webm" v:0 stream=codec_name,width,height,r_frame_rate)"
[ "$(probe "$work/windows.webm" a:0 stream=codec_name,sample_rate,channels)" = "opus 48000 2 " ] ||
  fail "the clip's sound is $(probe "$work/windows.webm" a:0 stream=codec_name,sample_rate,channels)"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
  -of default=nw=1:nk=1 "$work/windows.webm")
[ "$frames" = 750 ] || fail "the golden clip has $frames frames, not 750"
duration=$(probe "$work/windows.webm" v:0 format=duration)
python3 -c "import sys; sys.exit(abs(float('$duration') - 15.0) > 0.001)" || fail "the golden clip lasts $duration s"
# Its sound as long as the pictures and following the game's own mix (rendered at 48 kHz).
LC_ALL=C "$linux/volantis-replay" --ticks 3000 --input "$golden/flight.input" --audio "$work/game48.wav" \
  --audio-rate 48000 >/dev/null
ffmpeg -v error -y -i "$work/windows.webm" -map 0:a -f s16le -acodec pcm_s16le "$work/windows.raw"
python3 "$top/tests/e2e/check_clip.py" sound "$work/windows.raw" "$work/game48.wav" 15.0 ||
  fail "the golden clip's sound"
# The frames are the game's and the encoder the same version as Linux's: the first and the middle
# frame decoded from each clip alike (here they came out the same; a clip at a fortieth of the bit
# rate still gave 33 dB in the middle). The Linux stage holds its clip against the game's frames.
LC_ALL=C "$linux/volantis-replay" --clip "$golden/flight.input" "$work/linux.webm" 2>"$work/clip.err" ||
  fail "the Linux clip: $(cat "$work/clip.err")"
psnr() { # FRAME: the PSNR of that frame (from 0) of the Windows clip against the Linux clip's
  ffmpeg -v info -i "$work/windows.webm" -i "$work/linux.webm" -filter_complex \
    "[0:v]select=eq(n\\,$1)[w];[1:v]select=eq(n\\,$1)[l];[w][l]psnr" -f null - 2>&1 |
    sed -n 's/.*PSNR y:.* average:\([0-9.inf]*\).*/\1/p'
}
first=$(psnr 0) middle=$(psnr 375)
python3 -c "import sys; sys.exit(not '$first' or ('$first' != 'inf' and float('$first') < 40))" ||
  fail "the clip's first frame is ${first:-?} dB from Linux's, not 40 or more"
python3 -c "import sys; sys.exit(not '$middle' or ('$middle' != 'inf' and float('$middle') < 40))" ||
  fail "the clip's middle frame is ${middle:-?} dB from Linux's, not 40 or more"
echo "--clip: $(stat -c %s "$work/windows.webm") bytes, $frames frames, $duration s; against Linux's" \
  "clip ($(stat -c %s "$work/linux.webm") bytes): the first frame $first dB, the middle one $middle dB"

# --- --share ---
step "--share and --play LINK"
link=$(run "$game" --share "$golden/flight.input" | tr -d '\r')
want=$("$linux/volantis" --share "$golden/flight.input")
[ "$link" = "$want" ] || fail "--share printed '$link', Linux '$want'"
echo "--share: $link"
# --help tells where this system keeps the files, in the console the game was started from.
help=$(run "$game" --help | tr -d '\r')
grep -qF '%APPDATA%\Volantis\volantis.conf' <<<"$help" && ! grep -q XDG_ <<<"$help" ||
  fail "--help does not name the Windows folders: $(grep -A3 '^Files:' <<<"$help")"

# --- the real window: the player's folders as Windows has them ---
prefix=${VOLANTIS_WINE_PREFIXES:-${XDG_CACHE_HOME:-$HOME/.cache}/volantis-windows/wine}/$arch
profile=$prefix/drive_c/users/$(id -un) # Wine names the profile after the Linux user
appdata=$profile/AppData/Roaming/Volantis
localdata=$profile/AppData/Local/Volantis
rm -rf "$appdata" "$localdata"
mkdir -p "$appdata"
printf 'scale = 2\r\n' >"$appdata/volantis.conf"
window() { # the game's window id, within 30 s
  for _ in $(seq 300); do
    w=$(xdotool search --name '^Volantis ALPHA !!!$' 2>/dev/null | head -1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
step "a real window under Wine and Xvfb"
marker=$work/started
touch "$marker"
SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null run "$game" --trace "$work/window.csv" \
  2>"$work/window.err" & pid=$!
pids+=("$pid")
wid=$(window) || fail "no window titled 'Volantis ALPHA !!!': $(cat "$work/window.err")"
size=
for _ in $(seq 50); do
  size=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}')
  [ "$size" = 1280x960 ] && break
  sleep 0.1
done
[ "$size" = 1280x960 ] || fail "the window is $size, not 1280x960 (scale 2 from $appdata)"
pixel=
for _ in $(seq 50); do
  sleep 0.2
  import -window "$wid" "$work/shot.png" 2>/dev/null || continue
  pixel=$(convert "$work/shot.png" -format '%[pixel:p{640,480}]' info:)
  case "$pixel" in *"87,111,160"*) break ;; esac
done
case "$pixel" in *"87,111,160"*) ;; *) fail "the sky is not shown (centre $pixel)" ;; esac
echo "window $size, centre $pixel"
for _ in $(seq 50); do xdotool windowfocus --sync "$wid" 2>/dev/null && break; sleep 0.1; done
xdotool keydown Left
sleep 1
xdotool keyup Left
xdotool key F12
sleep 1
xdotool key Escape
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "still running 10 s after Escape"
rc=0
wait $pid || rc=$?
[ $rc = 0 ] || fail "Escape ended the game with exit code $rc: $(cat "$work/window.err")"
python3 - "$work/window.csv" <<'PY' || fail "the aircraft did not turn while Left was held"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
angles = {r["angle"] for r in rows}
sys.exit(0 if len(rows) > 100 and len(angles) > 1 else 1)
PY
[ -s "$localdata/state" ] || fail "no state file in $localdata"
grep -q "scale = 2" "$localdata/state" || fail "the state file does not hold the scale: $(cat "$localdata/state")"
shot=$(find "$profile/Pictures/Volantis" -name '*.png' -newer "$marker" 2>/dev/null | head -n 1 || true)
[ -n "$shot" ] || fail "F12 saved no PNG in the Pictures folder"
[ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$shot is not a PNG"
echo "settings read, the aircraft turned, F12 saved $(basename "$shot"), Escape: exit code 0, state written"
rm -rf "$appdata" "$localdata"

# --- --play LINK: the golden flight in the window, tick for tick and in its own time ---
# The flight is 3,000 ticks, 15 s at 200 a second; a wait that lasts a window timer's 10 ms
# instead of the 5 ms asked for plays it in twice that.
started=$SECONDS
# With --record beside --trace: two files, told apart by their file index (a stat's inode is 0
# on Windows, which once made any two the same).
SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null run "$game" --play "$link" --trace "$work/play.csv" \
  --record "$work/play.input" 2>"$work/play.err" & pid=$!
pids+=("$pid")
for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "--play LINK still running after 60 s"
wait $pid || fail "--play LINK: exit code $?: $(cat "$work/play.err")"
took=$((SECONDS - started))
tr -d '\r' <"$work/play.csv" | cmp - "$golden/flight.csv" || fail "--play LINK's trace is not the golden one"
[ $took -le 27 ] || fail "--play LINK played the 15 s flight in $took s: the game runs slow"
"$linux/volantis-replay" --ticks 3000 --input "$work/play.input" --trace "$work/replayed.csv" >/dev/null ||
  fail "--play LINK's recording does not replay: $(head -c 300 "$work/play.input")"
cmp -s "$work/replayed.csv" "$golden/flight.csv" || fail "--play LINK's recording is not the golden flight"
echo "--play LINK: the golden trace, in $took s, and its recording the golden flight"

# --- the installer ---
step "the installer"
# NSIS' installer is a 32-bit program: the 64-bit prefix runs it through its 32-bit side.
installer_run() { WINEPREFIX=$prefix WINEDEBUG=-all /usr/lib/wine/wine "$@"; }
installed="$prefix/drive_c/Program Files/Volantis"
rm -rf "$installed"
installer_run "$packed-setup.exe" /S
WINEPREFIX=$prefix /usr/lib/wine/wineserver -w
[ -e "$installed/volantis.exe" ] || fail "the installer put no volantis.exe in $installed"
menu=$(find "$prefix/drive_c/ProgramData" -name 'Volantis.lnk' | head -n 1)
[ -n "$menu" ] || fail "the installer made no Start menu entry"
run "$installed/volantis-replay.exe" --ticks 3000 --input "$golden/flight.input" \
  --trace "$work/installed.csv" >/dev/null
tr -d '\r' <"$work/installed.csv" | cmp - "$golden/flight.csv" || fail "the installed game flies differently"
installer_run "$installed/uninstall.exe" /S
WINEPREFIX=$prefix /usr/lib/wine/wineserver -w
for _ in $(seq 50); do [ -e "$installed" ] || break; sleep 0.1; done
[ ! -e "$installed" ] || fail "the uninstaller left $(cd "$installed" && ls)"
[ ! -e "$menu" ] || fail "the uninstaller left the Start menu entry"
echo "installed silently, ran, uninstalled without a trace"
inputs_hash | sha256sum | cut -d' ' -f1 >"$passed"
echo "windows ($arch): all passed"
