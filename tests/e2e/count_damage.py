#!/usr/bin/python3
# Counts the updates of a window's picture over a stretch of time: the X server's DAMAGE
# extension reports each drawing into it (one raw rectangle per picture put), so this counts
# what the program presented without the program's help.
# Usage: count_damage.py WINDOW_ID SECONDS [TRACE]
# prints the number of updates and, with the game's --trace file, the ticks in the same stretch.
import sys
import time

from Xlib import X, display
from Xlib.ext import damage

wid, seconds = int(sys.argv[1], 0), float(sys.argv[2])
trace = sys.argv[3] if len(sys.argv) > 3 else None


def rows():
    with open(trace, "rb") as f:
        return f.read().count(b"\n")


d = display.Display()
if not d.has_extension("DAMAGE"):
    sys.exit("the X server has no DAMAGE extension")
d.damage_query_version()
window = d.create_resource_object("window", wid)
window.damage_create(damage.DamageReportRawRectangles)
d.sync()
notify = d.extension_event.DamageNotify
# One update may put several rectangles, each reported on its own, all within a millisecond or
# two; updates are at least a tick (5 ms) apart. Rectangles closer than 3 ms count as one.
stamps = set()
first = rows() if trace else 0
end = time.monotonic() + seconds
while time.monotonic() < end:
    while d.pending_events():
        e = d.next_event()
        if e.type == notify:
            stamps.add(e.timestamp)
    time.sleep(0.001)
updates, last = 0, None
for stamp in sorted(stamps):
    if last is None or stamp - last >= 3:
        updates += 1
    last = stamp
print(updates, rows() - first if trace else "")
