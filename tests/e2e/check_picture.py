#!/usr/bin/python3
# Checks a screenshot of the game's picture on a larger screen against the frame it shows,
# computed here from the frame: where the picture goes in the fill mode, black bars around it,
# and its pixels by the mode's rule (integer: each pixel a block; aspect and stretch: sharp
# bilinear, a screen pixel blended only where a source pixel's edge falls inside it; on a screen
# smaller than the frame, integer shows its middle at scale 1 and aspect and stretch the average
# of the source pixels under each screen pixel, weighted by how much of it each covers).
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

# Where the picture goes: centred, hanging over a smaller screen evenly (rounded toward zero).
if mode == "integer":
    k = max(1, min(W // FW, H // FH))
    pw, ph = FW * k, FH * k
elif mode == "aspect":
    pw, ph = (H * FW // FH, H) if W * FH >= H * FW else (W, W * FH // FW)
else:
    pw, ph = W, H
left, top = int((W - pw) / 2), int((H - ph) / 2)
whole = pw % FW == 0 and ph % FH == 0 and pw // FW == ph // FH
shrunk = not whole and (pw < FW or ph < FH)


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


def area(x, n, size):
    """The source pixels under screen pixel x and the share of it each covers, of n."""
    start, end = x * n, (x + 1) * n
    return [(i, min(end, (i + 1) * size) - max(start, i * size))
            for i in range(start // size, (end - 1) // size + 1)]


def want(px, py):
    if whole:
        return frame_px(px * FW // pw, py * FH // ph), True
    if shrunk:
        total, sums = FW * FH, [0, 0, 0]
        for sy, wy in area(py, FH, ph):
            for sx, wx in area(px, FW, pw):
                for c, v in enumerate(frame_px(sx, sy)):
                    sums[c] += wy * wx * v
        return bytes((v + total // 2) // total for v in sums), False
    ax, wx = tap(px, FW, pw)
    ay, wy = tap(py, FH, ph)
    row = lambda sy: mix(frame_px(ax, sy), frame_px(ax + 1, sy), wx) if wx else frame_px(ax, sy)
    upper = row(ay)
    return (mix(upper, row(ay + 1), wy) if wy else upper), (wx == 0 and wy == 0)


# The bars: every pixel outside the picture on a grid of rows, and the rows just around it.
bars = 0
x0, x1 = max(left, 0), min(left + pw, W)  # the picture's columns on the screen
for y in sorted(set(range(0, H, 7)) | {top - 1, top + ph}):
    if not 0 <= y < H:
        continue
    inside = top <= y < top + ph
    for a, b in ((0, x0), (x1, W)) if inside else ((0, W),):
        row = shot[(y * W + a) * 3:(y * W + b) * 3]
        if row.count(0) != len(row):
            x = a + next(i for i, v in enumerate(row) if v) // 3
            raise AssertionError(f"bar pixel {x},{y} is {shot_px(x, y).hex()}, not black")
        bars += b - a
# The picture where the screen shows it: whole rows spread over it (its first and last among
# them) and its edge columns.
cols = range(max(0, -left), min(pw, W - left))
shown = range(max(0, -top), min(ph, H - top))
rows = sorted(set(shown[::max(1, len(shown) // 40)]) | {shown[-1]})
points = [(px, py) for py in rows for px in cols]
points += [(px, py) for px in (cols[0], cols[1], cols[-2], cols[-1]) for py in shown]
worst, exact = 0, 0
for px, py in points:
    expected, one = want(px, py)
    got = shot_px(left + px, top + py)
    diff = max(abs(a - b) for a, b in zip(got, expected))
    if one or tolerance == 0:
        assert diff == 0, f"picture pixel {px},{py} is {got.hex()}, not {expected.hex()}"
        exact += 1
    else:
        assert diff <= tolerance, f"blended pixel {px},{py} is {got.hex()}, not {expected.hex()}"
    worst = max(worst, diff)
assert points and exact > len(points) // 4, "too few pixels checked exactly"
print(f"{mode}: {pw} x {ph} at {left},{top}; {len(points)} picture pixels checked "
      f"({exact} exactly, largest difference {worst}), {bars} bar pixels black")
