#pragma once

#include <cstdint>
#include <functional>

class TCanvas;

// What the status overlay shows, read from the game each tick.
struct TOverlayValues {
    double PlayerX = 0, PlayerY = 0;
    std::int32_t Angle = 0;
    double Speed = 0;
    double EngineX = 0, EngineY = 0;
};

// Prints the eight red debug lines at the top left of the canvas's surface and releases the
// canvas. keyPressed(code) tells whether the key with that virtual-key code (1..255) is held;
// every held key is printed at the same place, over the ones before.
void DrawStatusOverlay(TCanvas& canvas, const TOverlayValues& values,
                       const std::function<bool(int)>& keyPressed, char decimalSeparator);
