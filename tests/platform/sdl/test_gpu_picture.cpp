// The GPU path is taken automatically only on graphics hardware: the OpenGL renderer strings of
// software rasterisers are recognised, those of real drivers are not.
#include "platform/sdl/GpuPicture.h"

#include <gtest/gtest.h>

TEST(GpuPicture, SoftwareRasterisersAreNotTakenForAGraphicsCard)
{
    const struct {
        const char* Renderer;
        bool Software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSoftwareRasteriser(c.Renderer), c.Software) << c.Renderer;
}
