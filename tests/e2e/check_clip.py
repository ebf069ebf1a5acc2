#!/usr/bin/python3
# Compares a clip, decoded by ffmpeg, with the game's own frames and sound.
#   check_clip.py frames CLIP.yuv GAME.rgb...   each 1280 x 960 yuv420p frame of the clip against
#       the game's 640 x 480 frame at its tick, every game pixel a 2 x 2 block: PSNR over R, G, B
#       at least 33 dB; the first pair also within 16 in every channel of every pixel.
#   check_clip.py sound CLIP.raw GAME.wav SECONDS   the clip's sound (s16le stereo, 48 kHz) lasts
#       SECONDS to within 5 ms (a frame is 20), is in step with the game's to within 5 ms, and its
#       loudness, 100 ms at a time, follows the game's.
import math
import struct
import sys

W, H = 1280, 960
GW, GH = 640, 480


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else v


def rgb_of_yuv(frame):
    """The clip's pixels as RGB, each chroma sample for its own 2 x 2 block (BT.601, studio)."""
    y, u, v = frame[:W * H], frame[W * H:W * H * 5 // 4], frame[W * H * 5 // 4:]
    out = bytearray(W * H * 3)
    for row in range(H):
        crow = (row // 2) * (W // 2)
        for col in range(W):
            c = 298 * (y[row * W + col] - 16)
            d, e = u[crow + col // 2] - 128, v[crow + col // 2] - 128
            i = (row * W + col) * 3
            out[i] = clamp((c + 409 * e + 128) >> 8)
            out[i + 1] = clamp((c - 100 * d - 208 * e + 128) >> 8)
            out[i + 2] = clamp((c + 516 * d + 128) >> 8)
    return out


def compare(clip_rgb, game):
    squares, largest = 0, 0
    for row in range(H):
        for col in range(W):
            i, j = (row * W + col) * 3, ((row // 2) * GW + col // 2) * 3
            for k in range(3):
                d = clip_rgb[i + k] - game[j + k]
                squares += d * d
                largest = max(largest, abs(d))
    mse = squares / (W * H * 3)
    return (99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)), largest


def frames(yuv_path, game_paths):
    data = open(yuv_path, "rb").read()
    size = W * H * 3 // 2
    assert len(data) == size * len(game_paths), f"{len(data)} bytes of frames, not {len(game_paths)} frames"
    failed = False
    for n, path in enumerate(game_paths):
        game = open(path, "rb").read()
        assert len(game) == GW * GH * 3, f"{path} is not a 640 x 480 frame"
        psnr, largest = compare(rgb_of_yuv(data[n * size:(n + 1) * size]), game)
        print(f"frame {n} against {path}: {psnr:.1f} dB, largest error {largest}")
        if psnr < 33 or (n == 0 and largest > 16):
            failed = True
    return 1 if failed else 0


def energies(samples, rate, step):
    """Mean square of the left+right mix in windows of step seconds."""
    window = int(rate * step)
    out = []
    for at in range(0, len(samples) // 2 - window + 1, window):
        s = 0
        for i in range(at, at + window):
            m = (samples[2 * i] + samples[2 * i + 1]) / 2
            s += m * m
        out.append(s / window)
    return out


def decibels(energy, group):
    """Loudness in dB of full scale, group windows at a time."""
    return [10 * math.log10(sum(energy[i:i + group]) / group / 32768 ** 2 + 1e-10)
            for i in range(0, len(energy) - group + 1, group)]


def lag_of(a, b, most):
    """The shift of a against b (in windows, within most) where their loudness agrees best."""
    da, db = decibels(a, 1), decibels(b, 1)
    n = min(len(da), len(db))
    def mismatch(lag):
        pairs = [(da[i + lag], db[i]) for i in range(max(0, -lag), min(n, n - lag))]
        return sum(abs(x - y) for x, y in pairs) / len(pairs)
    return min(range(-most, most + 1), key=mismatch)


def sound(raw_path, wav_path, seconds):
    raw = open(raw_path, "rb").read()
    clip = struct.unpack(f"<{len(raw) // 2}h", raw)
    wav = open(wav_path, "rb").read()
    assert wav[:4] == b"RIFF" and wav[36:40] == b"data", "the game's sound is not a plain WAVE file"
    rate = struct.unpack("<I", wav[24:28])[0]
    game = struct.unpack(f"<{(len(wav) - 44) // 2}h", wav[44:])
    length = len(clip) / 2 / 48000
    print(f"clip sound {length:.4f} s, game sound {len(game) / 2 / rate:.4f} s")
    if abs(length - float(seconds)) > 0.005:
        print(f"the clip's sound lasts {length:.4f} s, not {seconds} s")
        return 1
    # 5 ms windows: for the shift between them, and 20 at a time for the loudness.
    ea, eb = energies(clip, 48000, 0.005), energies(game, rate, 0.005)
    lag = lag_of(ea, eb, 20)
    print(f"the clip's sound against the game's: shifted by {lag * 5} ms")
    if abs(lag) > 1:
        print("the clip's sound is not in step with the game's")
        return 1
    a, b = decibels(ea, 20), decibels(eb, 20)
    n = min(len(a), len(b))
    assert n >= 10, "too little sound to compare"
    loud = [i for i in range(n) if b[i] > -60]
    assert len(loud) >= n // 4, "the game's sound is nearly silent: nothing to compare"
    worst = max(abs(a[i] - b[i]) for i in loud)
    quiet = [i for i in range(n) if b[i] <= -90 and a[i] > -60]
    print(f"{len(loud)} of {n} windows sound; largest loudness difference {worst:.2f} dB")
    if worst > 1.0 or quiet:
        print("the clip's loudness does not follow the game's" + (f" (sound where the game is silent: {quiet[:5]})" if quiet else ""))
        return 1
    return 0


if __name__ == "__main__":
    what = sys.argv[1]
    sys.exit(frames(sys.argv[2], sys.argv[3:]) if what == "frames" else sound(*sys.argv[2:5]))
