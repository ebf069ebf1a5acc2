#pragma once

#include "platform/SoundBackend.h"

#include <memory>

// The sound backends on OpenAL Soft: the system's default output device, and a loopback device
// that mixes into memory only when the backend renders (stereo 32-bit float at LoopbackRate).
std::unique_ptr<TSoundBackend> CreateRealSoundBackend();
std::unique_ptr<TSoundBackend> CreateLoopbackSoundBackend();
