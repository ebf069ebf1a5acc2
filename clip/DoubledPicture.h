#pragma once

#include "core/PixelFormat.h"
#include "platform/VideoEncoder.h"

#include <cstdint>
#include <vector>

// A picture of the game at twice its size in 4:2:0, for the video encoder: each pixel becomes a
// 2 x 2 block of one luma value and one chroma pair (BT.601, studio range), so the chroma's half
// resolution loses no pixel's colour.
class TDoubledPicture {
public:
    TDoubledPicture(int width, int height);

    // The frame, of the size given, 32 bits a pixel with 8-bit masks (the desktop's XRGB);
    // std::invalid_argument otherwise.
    void Draw(const TPixelView& frame);
    TI420Picture Picture() const;

private:
    int width_, height_;
    std::vector<std::uint8_t> y_, u_, v_;
};
