#!/usr/bin/python3
# Checks a screenshot of the game's picture on a larger screen against the frame it shows,
# computed here from the frame: where the picture goes in the fill mode, black bars around it,
# and its pixels by the mode's rule (integer: each pixel a block; aspect and stretch: sharp
# bilinear, a screen pixel blended only where a source pixel's edge falls inside it).
# Usage: check_picture.py SHOT.rgb WIDTH HEIGHT FRAME.rgb MODE TOLERANCE
# TOLERANCE: how far (per channel) a blended pixel may be from the rule; pixels that take one
# source pixel whole must always match exactly.
import sys
from fractions import Fraction

shot_path, W, H, frame_path, mode, tolerance = sys.argv[1:7]
W, H, tolerance = int(W), int(H), int(tolerance)
shot, frame = open(shot_path, "rb").read(), open(frame_path, "rb").read()
FW, FH = 640, 480
assert len(frame) == FW * FH * 3, "the frame is not 640 x 480"
assert len(shot) == W * H * 3, f"the shot is not {W} x {H}"

# Where the picture goes.
if mode == "integer":
    k = min(W // FW, H // FH)
    pw, ph = FW * k, FH * k
elif mode == "aspect":
    pw, ph = (H * FW // FH, H) if W * FH >= H * FW else (W, W * FH // FW)
else:
    pw, ph = W, H
left, top = (W - pw) // 2, (H - ph) // 2


def shot_px(x, y):
    i = (y * W + x) * 3
    return shot[i:i + 3]


def frame_px(x, y):
    i = (y * FW + x) * 3
    return frame[i:i + 3]


def tap(x, n, size):
    """The source pixel under screen pixel x's left edge and the next one's share of 256."""
    first = Fraction(x * n, size).__floor__()
    edge = Fraction((first + 1) * size, n)  # where the next source pixel begins, in screen pixels
    if edge >= x + 1:
        return first, 0
    share = Fraction(256) * (x + 1 - edge)
    weight = int(share + Fraction(1, 2))  # rounded half up
    return (first + 1, 0) if weight == 256 else (first, weight)


def mix(a, b, w):
    return bytes((ca * (256 - w) + cb * w + 128) >> 8 for ca, cb in zip(a, b))


def want(px, py):
    ax, wx = tap(px, FW, pw)
    ay, wy = tap(py, FH, ph)
    row = lambda sy: mix(frame_px(ax, sy), frame_px(ax + 1, sy), wx) if wx else frame_px(ax, sy)
    upper = row(ay)
    return (mix(upper, row(ay + 1), wy) if wy else upper), (wx == 0 and wy == 0)


# The bars: every pixel outside the picture on a grid of rows, and the rows just around it.
black = bytes(3)
bars = 0
for y in sorted(set(range(0, H, 7)) | {top - 1, top + ph}):
    if not 0 <= y < H:
        continue
    for x in range(W):
        if not (left <= x < left + pw and top <= y < top + ph):
            assert shot_px(x, y) == black, f"bar pixel {x},{y} is {shot_px(x, y).hex()}, not black"
            bars += 1
# The picture: whole rows spread over it (its first and last among them) and its edge columns.
rows = sorted(set(range(0, ph, max(1, ph // 40))) | {ph - 1})
points = [(px, py) for py in rows for px in range(pw)]
points += [(px, py) for px in (0, 1, pw - 2, pw - 1) for py in range(ph)]
worst, exact = 0, 0
for px, py in points:
    expected, whole = want(px, py)
    got = shot_px(left + px, top + py)
    diff = max(abs(a - b) for a, b in zip(got, expected))
    if whole or tolerance == 0:
        assert diff == 0, f"picture pixel {px},{py} is {got.hex()}, not {expected.hex()}"
        exact += 1
    else:
        assert diff <= tolerance, f"blended pixel {px},{py} is {got.hex()}, not {expected.hex()}"
    worst = max(worst, diff)
assert exact > len(points) // 4, "too few pixels checked exactly"
print(f"{mode}: {pw} x {ph} at {left},{top}; {len(points)} picture pixels checked "
      f"({exact} exactly, largest difference {worst}), {bars} bar pixels black")
