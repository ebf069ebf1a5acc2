// Wave blocks: the RIFF chunk walk and the format header.
#include "core/Exception.h"
#include "media/Wave.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TWave wave;
    try {
        wave.ReadData({data, size});
    } catch (const Exception&) {
        return 0;
    }
    if (wave.SampleData.size() > size)
        __builtin_trap(); // samples can only come from the block itself
    (void)wave.Format();
    return 0;
}
