#pragma once

class TWindowBackend;
class TClock;
class TInputBackend;
class TSoundBackend;

// The outside world as the program sees it, chosen once at start-up and handed down:
// the real set on SDL and OpenAL, or the headless set for replays, tests and benchmarks.
struct TPlatform {
    TWindowBackend* Window = nullptr;
    TClock* Clock = nullptr;
    TInputBackend* Input = nullptr; // keyboard and joystick sources; none: no input at all
    TSoundBackend* Sound = nullptr; // sound output; none: no sound device can be opened
};
