#pragma once

#include "platform/SoundBackend.h"

#include <memory>

// The sound backends on OpenAL Soft: the system's default output device, and a loopback device
// that mixes into memory only when the backend renders (stereo 32-bit float at rate: the game's
// own 44100 Hz, or 48000 Hz for a clip's Opus sound, mixed there rather than resampled after).
std::unique_ptr<TSoundBackend> CreateRealSoundBackend();
std::unique_ptr<TSoundBackend> CreateLoopbackSoundBackend(int rate = TSoundBackend::LoopbackRate);
