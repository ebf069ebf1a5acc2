#!/usr/bin/python3
# The SendEvent requests of every client of the X server, seen through its RECORD extension.
#
#   send_events.py watch          prints "recording", then one line per SendEvent request:
#                                 "<destination> <event type> <message type>" (the message type
#                                 of a ClientMessage by name, else "-"), until it is ended
#   send_events.py close WINDOW   asks WINDOW to close, as a window manager does
#   send_events.py mark NAME      sends a ClientMessage of type NAME to the root window; once
#                                 watch prints it, every request made before it has been seen
import signal
import sys

from Xlib import X, display
from Xlib.ext import record
from Xlib.protocol import event

SEND_EVENT = 25  # the core request's opcode
EVENT_NAMES = {X.ClientMessage: "ClientMessage", X.MotionNotify: "MotionNotify",
               X.KeyPress: "KeyPress", X.KeyRelease: "KeyRelease", X.Expose: "Expose",
               X.ConfigureNotify: "ConfigureNotify", X.PropertyNotify: "PropertyNotify"}


def watch():
    control = display.Display()
    names = display.Display()
    if not control.has_extension("RECORD"):
        raise SystemExit("the X server has no RECORD extension")
    context = control.record_create_context(0, [record.AllClients], [{
        "core_requests": (SEND_EVENT, SEND_EVENT), "core_replies": (0, 0),
        "ext_requests": (0, 0, 0, 0), "ext_replies": (0, 0, 0, 0),
        "delivered_events": (0, 0), "device_events": (0, 0), "errors": (0, 0),
        "client_started": False, "client_died": False}])
    # The context exists before the other connection names it.
    control.sync()

    def atom_name(atom):
        try:
            return names.get_atom_name(atom)
        except Exception:
            return "atom-%d" % atom

    def seen(reply):
        if reply.category == record.StartOfData:
            print("recording", flush=True)
            return
        if reply.category != record.FromClient:
            return
        data = bytes(reply.data)
        # The client's own byte order where it differs from ours.
        order = ("big" if sys.byteorder == "little" else "little") if reply.client_swapped \
            else sys.byteorder
        while len(data) >= 44 and data[0] == SEND_EVENT:
            length = 4 * int.from_bytes(data[2:4], order)
            destination = int.from_bytes(data[4:8], order)
            kind = data[12] & 0x7F
            message = "-"
            if kind == X.ClientMessage:
                message = atom_name(int.from_bytes(data[20:24], order))
            print("0x%x %s %s" % (destination, EVENT_NAMES.get(kind, "event-%d" % kind), message),
                  flush=True)
            if length < 44:
                break
            data = data[length:]

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    # Returns only when the context is disabled: this process is ended instead.
    display.Display().record_enable_context(context, seen)


def client_message(d, window, message_type, data):
    message = event.ClientMessage(window=window, client_type=message_type,
                                  data=(32, data + [0] * (5 - len(data))))
    d.send_event(window, message, event_mask=X.NoEventMask)
    d.sync()


def close(window_id):
    d = display.Display()
    window = d.create_resource_object("window", int(window_id, 0))
    client_message(d, window, d.intern_atom("WM_PROTOCOLS"),
                   [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime])


def mark(name):
    d = display.Display()
    client_message(d, d.screen().root, d.intern_atom(name), [])


if __name__ == "__main__":
    match sys.argv[1:]:
        case ["watch"]:
            watch()
        case ["close", window_id]:
            close(window_id)
        case ["mark", name]:
            mark(name)
        case _:
            raise SystemExit("usage: send_events.py watch | close WINDOW | mark NAME")
