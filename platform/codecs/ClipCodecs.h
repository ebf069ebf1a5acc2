#pragma once

#include "platform/AudioEncoder.h"
#include "platform/VideoEncoder.h"

#include <memory>

// The clip's codecs on Debian's libvpx and libopus (both BSD): VP9 in libvpx's real-time mode,
// its rate control aiming at the settings' bit rate, and Opus at 48 kHz in stereo, 20 ms packets.
// Each fails with std::runtime_error when its library refuses the settings.
std::unique_ptr<TVideoEncoder> CreateVp9Encoder(const TVideoEncoderSettings& settings);
std::unique_ptr<TAudioEncoder> CreateOpusEncoder(int bitsPerSecond);
