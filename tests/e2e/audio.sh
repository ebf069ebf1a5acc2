#!/usr/bin/env bash
# The replay's sound: exactly 5 ms of 44100 Hz stereo 16-bit sound per tick, the same bytes on
# every run, and sound actually there (the engine drone).
set -euo pipefail
replay=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '1-400 32\n' > "$work/fire.input"
"$replay" --ticks 400 --audio "$work/a.wav" --input "$work/fire.input" >/dev/null
"$replay" --ticks 400 --audio "$work/b.wav" --input "$work/fire.input" >/dev/null
cmp "$work/a.wav" "$work/b.wav" || { echo "two runs differ"; exit 1; }
python3 - "$work/a.wav" <<'PY'
import struct, sys, wave
# Explicit checks rather than assert, which python -O or PYTHONOPTIMIZE would drop.
def check(ok, what):
    if not ok:
        sys.exit(what)
w = wave.open(sys.argv[1])
check((w.getframerate(), w.getnchannels(), w.getsampwidth()) == (44100, 2, 2), str(w.getparams()))
check(w.getnframes() == 88200, f"{w.getnframes()} frames, not 88200")
data = w.readframes(w.getnframes())
samples = struct.unpack("<%dh" % (len(data) // 2), data)
peak = max(abs(s) for s in samples)
check(peak > 1000, f"silent: peak {peak}")
print(f"2.000 s, peak {peak}")
PY
