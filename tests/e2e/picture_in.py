#!/usr/bin/python3
# Checks that a screenshot shows the game's picture in one rectangle and black around it.
# Usage: picture_in.py SHOT.rgb WIDTH HEIGHT LEFT TOP PICTURE_WIDTH PICTURE_HEIGHT
# Outside the rectangle every pixel (on every other row) is black; inside, the sky is the most
# common colour and there are more than 20 colours (a landscape, not a fill).
import sys
from collections import Counter

path, W, H, L, T, PW, PH = sys.argv[1], *map(int, sys.argv[2:8])
s = open(path, "rb").read()
assert len(s) == W * H * 3, f"the shot is {len(s)} bytes, not {W} x {H}"
px = lambda x, y: s[(y * W + x) * 3:(y * W + x) * 3 + 3]
for y in range(0, H, 2):
    for x in range(W):
        if not (L <= x < L + PW and T <= y < T + PH):
            assert px(x, y) == bytes(3), f"{x},{y} outside the picture is {px(x, y).hex()}, not black"
colours = Counter(px(x, y) for y in range(T, T + PH, 3) for x in range(L, L + PW, 3))
common = colours.most_common(1)[0][0]
assert common == bytes([87, 111, 160]), f"the picture's most common colour is {common.hex()}, not the sky"
assert len(colours) > 20, f"only {len(colours)} colours in the picture"
print(f"the picture at {L},{T} ({PW} x {PH}), black around it")
