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
w = wave.open(sys.argv[1])
assert (w.getframerate(), w.getnchannels(), w.getsampwidth()) == (44100, 2, 2), w.getparams()
assert w.getnframes() == 88200, w.getnframes()
data = w.readframes(w.getnframes())
samples = struct.unpack("<%dh" % (len(data) // 2), data)
peak = max(abs(s) for s in samples)
assert peak > 1000, f"silent: peak {peak}"
print(f"2.000 s, peak {peak}")
PY
