// The Windows build's codecs: libvpx and libopus are not built for it, so a clip is refused with
// one line before anything is written.
#include "platform/codecs/ClipCodecs.h"

#include <stdexcept>

namespace {
[[noreturn]] void Refuse()
{
    throw std::runtime_error("this build makes no clips (the Windows build carries no VP9 or Opus "
                             "encoder): make the clip with the Linux build");
}
} // namespace

std::unique_ptr<TVideoEncoder> CreateVp9Encoder(const TVideoEncoderSettings&)
{
    Refuse();
}

std::unique_ptr<TAudioEncoder> CreateOpusEncoder(int)
{
    Refuse();
}
