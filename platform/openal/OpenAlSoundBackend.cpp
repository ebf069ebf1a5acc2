/*
 * Gives each sound backend a function that opens its OpenAL output, not an output already open;
 * the loopback's function holds its own copy of the rate.
 */
#include "platform/openal/OpenAlSoundBackend.h"

#include "platform/openal/OpenAlOutput.h"

std::unique_ptr<TSoundBackend> CreateRealSoundBackend()
{
    return std::make_unique<TSoundBackend>(TSoundBackendKind::Real, [] {
        return std::shared_ptr<TSoundOutput>(TOpenAlOutput::OpenDefault());
    });
}

std::unique_ptr<TSoundBackend> CreateLoopbackSoundBackend(int rate)
{
    return std::make_unique<TSoundBackend>(
        TSoundBackendKind::Loopback,
        [rate] { return std::shared_ptr<TSoundOutput>(TOpenAlOutput::OpenLoopback(rate)); }, rate);
}
