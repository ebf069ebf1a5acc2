#pragma once

#include "core/Exception.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class TForm1;
class TPictureCollectionItem;

VOLANTIS_DECLARE_EXCEPTION(EFlightStateError, Exception);

// The whole state of a flight between two ticks, as a key frame keeps it: the camera, the
// aircraft, the landscape layers, the bullets in flight (in the order they were fired), what the
// input component saw last and the engine sound's rate. Everything else the game holds stays
// the same from the first tick on (pictures, sizes, settings), and the frame and the paint count
// are made again by drawing.
struct TFlightState {
    struct TBullet {
        double X = 0, Y = 0, Speed = 0;
        std::int32_t Angle = 0, Z = 0, Width = 0, Height = 0;
        TPictureCollectionItem* Image = nullptr; // the form's, not owned
    };

    double EngineX = 0, EngineY = 0;
    double PlayerX = 0, PlayerY = 0, Speed = 0;
    std::int32_t Angle = 0, FireDelay = 0;
    std::array<double, 3> LayerX{}; // the nearest, middle and farthest layer
    std::vector<TBullet> Bullets;

    std::uint64_t States = 0, PreviousStates = 0;
    std::array<std::uint8_t, 256> KeyFlags{};
    std::uint64_t KeyboardStates = 0;
    std::int32_t AxisX = 0, AxisY = 0, AxisZ = 0;
    std::uint32_t POV = 0;
    std::array<std::uint8_t, 32> Buttons{};
    std::uint64_t JoystickStates = 0, MouseStates = 0;

    int MotorFrequency = 0;

    // The memory it takes.
    std::size_t Bytes() const { return sizeof(*this) + Bullets.capacity() * sizeof(TBullet); }
};

// The state of a form whose display is open (its aircraft made). A sprite the game does not make
// (none but the aircraft, the three layers and bullets) fails with EFlightStateError: its state
// would be lost.
TFlightState CaptureFlightState(const TForm1& form);
// Puts a form back in a state taken of it before: the bullets in flight are made anew.
void RestoreFlightState(TForm1& form, const TFlightState& state);
// Stops every sound that plays once (the gun's), as a jump leaves the moment it left.
void StopOneShotSounds(TForm1& form);
