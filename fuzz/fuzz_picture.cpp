// Picture blocks through to pixels: reading, then expanding run-length data and colour
// conversion over the whole picture.
#include "core/Exception.h"
#include "media/Dib.h"
#include "media/Picture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TPicture picture;
    try {
        picture.ReadData({data, size});
    } catch (const Exception&) {
        return 0;
    }
    const TDIB* dib = picture.DIB();
    if (!dib || dib->Empty())
        return 0;
    // Expansion and conversion run the same code at any size; large sections (only run-length
    // data describes them in a small input) are skipped to keep the fuzzer fast.
    const std::size_t pixels =
        static_cast<std::size_t>(dib->Width()) * static_cast<std::size_t>(dib->Height());
    if (pixels > (std::size_t{1} << 20) ||
        dib->RowSize() * static_cast<std::size_t>(dib->Height()) > (std::size_t{1} << 22))
        return 0;
    std::vector<std::uint32_t> rgb(pixels);
    dib->ReadRGB(0, 0, dib->Width(), dib->Height(), rgb.data());
    TPicture copy;
    copy.Assign(picture);
    return 0;
}
