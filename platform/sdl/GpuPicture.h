#pragma once

#include "core/PixelFormat.h"
#include "platform/FitMode.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// The picture scaled by the graphics card: SDL's accelerated renderer on the window, the frame
// uploaded to a streaming texture and drawn at its place on black. Whole scales sample the
// nearest texel; other sizes are widened by a whole factor into a texture of their own (nearest)
// and that is sampled linearly, so that only the pixels where a source edge falls are blended
// (by linear weights, close to the software path's share of the pixel).
class TGpuPicture {
public:
    // Null when SDL has no accelerated renderer for the window; error says why.
    static std::unique_ptr<TGpuPicture> Create(SDL_Window* window, std::string& error);
    ~TGpuPicture();
    TGpuPicture(const TGpuPicture&) = delete;
    TGpuPicture& operator=(const TGpuPicture&) = delete;

    // The frame placed for a window of width x height, its real size (0 x 0: the size SDL
    // knows).
    bool Present(const TPixelView& frame, TFitMode mode, int maxFactor, int width = 0,
                 int height = 0);
    // The driver and what draws for it ("opengl: llvmpipe (LLVM 15.0.6, 256 bits)").
    const std::string& Description() const { return description_; }

private:
    struct Destroy {
        void operator()(SDL_Renderer* renderer) const;
        void operator()(SDL_Texture* texture) const;
    };
    TGpuPicture() = default;
    bool Upload(const TPixelView& frame);

    std::unique_ptr<SDL_Renderer, Destroy> renderer_;
    std::unique_ptr<SDL_Texture, Destroy> frame_, wide_;
    std::string description_;
};

// Whether SDL's accelerated renderer on this machine runs on graphics hardware, not on a
// software rasteriser (Mesa's llvmpipe, softpipe, swrast): tried on a hidden window of its own
// where the kernel offers a graphics device (/dev/dri, /dev/nvidia0).
bool HardwareRendererAvailable();

// Whether an OpenGL renderer string names a software rasteriser.
bool IsSoftwareRasteriser(const std::string& glRenderer);
