#pragma once

#include "clip/ClipPlan.h"
#include "flights/InputScript.h"
#include "platform/AudioEncoder.h"
#include "platform/VideoEncoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Where the clip's encoders come from: the program chooses the codec backend.
struct TClipCodecs {
    std::function<std::unique_ptr<TVideoEncoder>(const TVideoEncoderSettings&)> Video;
    std::function<std::unique_ptr<TAudioEncoder>(int bitsPerSecond)> Audio;
    int Threads = 1; // the video encoder's
};

// Told after each picture: how many of how many are done.
using TClipProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// The clip was stopped by its caller.
class EClipCancelled : public EClipError {
public:
    EClipCancelled() : EClipError("the clip was stopped") {}
};

// A WebM clip of the plan's stretch of a flight: the flight replayed from its first tick on the
// headless set (exact as the replay, its sound mixed at the clip's 48 kHz), the pictures and
// sound of the stretch encoded. Should the file come out over MaxClipBytes, it is made again at
// a lower bit rate. Fails with EClipError (EClipCancelled when cancel says so, between ticks)
// or the codecs' std::runtime_error.
std::vector<std::uint8_t> RenderFlightClip(const TInputScript& flight, const TClipPlan& plan,
                                           const TClipCodecs& codecs,
                                           const TClipProgress& progress = {},
                                           const std::function<bool()>& cancel = {});
