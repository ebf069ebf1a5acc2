#!/usr/bin/python3
# Takes the keyboard focus from every window: an unmanaged 1 x 1 window outside the screen gets
# it and keeps it until this process is ended (the game stops ticking while it is inactive).
import signal
import sys
import time

from Xlib import X, display

d = display.Display()
root = d.screen().root
w = root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent, override_redirect=True)
w.map()
d.sync()
for _ in range(50):
    w.set_input_focus(X.RevertToNone, X.CurrentTime)
    d.sync()
    if d.get_input_focus().focus == w:
        break
    time.sleep(0.05)
else:
    raise SystemExit("the focus could not be taken")
print("focus taken", flush=True)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
while True:
    time.sleep(1)
