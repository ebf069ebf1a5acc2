#include "platform/sdl/GpuPicture.h"

#include "platform/PicturePlacement.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {
constexpr unsigned GlRenderer = 0x1F01;

// What draws for the renderer: the OpenGL renderer string where the driver is OpenGL.
std::string Describe(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0)
        return "unknown";
    std::string text = info.name ? info.name : "unknown";
    if (text.starts_with("opengl")) {
        using TGetString = const unsigned char* (*)(unsigned);
        const auto getString = reinterpret_cast<TGetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString ? getString(GlRenderer) : nullptr;
        text += ": ";
        text += name ? reinterpret_cast<const char*>(name) : "unknown";
    }
    return text;
}

Uint32 SdlFormatOf(const TPixelFormat& format)
{
    return SDL_MasksToPixelFormatEnum(format.BitCount, format.RMask, format.GMask, format.BMask, 0);
}
} // namespace

void TGpuPicture::Destroy::operator()(SDL_Renderer* renderer) const
{
    SDL_DestroyRenderer(renderer);
}

void TGpuPicture::Destroy::operator()(SDL_Texture* texture) const
{
    SDL_DestroyTexture(texture);
}

bool IsSoftwareRasteriser(const std::string& glRenderer)
{
    std::string lower = glRenderer;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(name) != std::string::npos)
            return true;
    return false;
}

std::unique_ptr<TGpuPicture> TGpuPicture::Create(SDL_Window* window, std::string& error)
{
    std::unique_ptr<TGpuPicture> picture(new TGpuPicture);
    picture->renderer_.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED));
    if (!picture->renderer_) {
        error = SDL_GetError();
        return nullptr;
    }
    picture->description_ = Describe(picture->renderer_.get());
    return picture;
}

TGpuPicture::~TGpuPicture()
{
    // Textures before their renderer.
    wide_.reset();
    frame_.reset();
}

bool TGpuPicture::Upload(const TPixelView& frame)
{
    SDL_Renderer* renderer = renderer_.get();
    int w = 0, h = 0;
    Uint32 format = 0;
    if (!frame_ || SDL_QueryTexture(frame_.get(), &format, nullptr, &w, &h) != 0 ||
        w != frame.Width || h != frame.Height || format != SdlFormatOf(frame.Format)) {
        frame_.reset(SDL_CreateTexture(renderer, SdlFormatOf(frame.Format),
                                       SDL_TEXTUREACCESS_STREAMING, frame.Width, frame.Height));
        if (!frame_)
            return false;
        SDL_SetTextureScaleMode(frame_.get(), SDL_ScaleModeNearest);
    }
    return SDL_UpdateTexture(frame_.get(), nullptr, frame.Bits, frame.Pitch) == 0;
}

bool TGpuPicture::Present(const TPixelView& frame, TFitMode mode, int maxFactor, int width,
                          int height)
{
    SDL_Renderer* renderer = renderer_.get();
    int outW = 0, outH = 0;
    if (!frame.Bits || SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0 || !Upload(frame))
        return false;
    if (width <= 0 || height <= 0) {
        width = outW;
        height = outH;
    }
    const TPicturePlacement at =
        PlacePicture(frame.Width, frame.Height, width, height, mode, maxFactor);
    SDL_SetRenderTarget(renderer, nullptr);
    // Where SDL takes the window for another size than it is (after the screen changed size),
    // OpenGL still counts from the real window's bottom-left corner: the real window is the part
    // of SDL's idea that reaches up from its bottom edge.
    const SDL_Rect real{0, outH - height, width, height};
    SDL_RenderSetViewport(renderer, &real);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect place{at.Left, at.Top, at.Width, at.Height};
    SDL_Texture* shown = frame_.get();
    if (at.Factor == 0 && SDL_RenderTargetSupported(renderer)) {
        // Widened (nearest) by the smallest whole factor that reaches the picture's size, then
        // sampled linearly: a linear sample blends only within half a texel of a texel edge,
        // which is then at most half a screen pixel, so only screen pixels that a source edge
        // falls in are blended.
        const auto widened = [](int from, int to) { return from * ((to + from - 1) / from); };
        const int wideW = widened(frame.Width, at.Width), wideH = widened(frame.Height, at.Height);
        int w = 0, h = 0;
        if (!wide_ || SDL_QueryTexture(wide_.get(), nullptr, nullptr, &w, &h) != 0 || w != wideW ||
            h != wideH) {
            wide_.reset(SDL_CreateTexture(renderer, SdlFormatOf(frame.Format),
                                          SDL_TEXTUREACCESS_TARGET, wideW, wideH));
            if (!wide_)
                return false;
            SDL_SetTextureScaleMode(wide_.get(), SDL_ScaleModeLinear);
        }
        if (SDL_SetRenderTarget(renderer, wide_.get()) != 0 ||
            SDL_RenderCopy(renderer, frame_.get(), nullptr, nullptr) != 0 ||
            SDL_SetRenderTarget(renderer, nullptr) != 0)
            return false;
        shown = wide_.get();
    }
    if (SDL_RenderCopy(renderer, shown, nullptr, &place) != 0)
        return false;
    SDL_RenderPresent(renderer);
    return true;
}

bool HardwareRendererAvailable()
{
    // Graphics hardware is reached through a kernel device; without one only a software
    // rasteriser could answer, and starting it costs a good part of a second.
    std::error_code error;
    if (!std::filesystem::exists("/dev/dri", error) &&
        !std::filesystem::exists("/dev/nvidia0", error))
        return false;
    const std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> probe(
        SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL), SDL_DestroyWindow);
    if (!probe)
        return false;
    std::string why;
    const std::unique_ptr<TGpuPicture> picture = TGpuPicture::Create(probe.get(), why);
    return picture && picture->Description().starts_with("opengl") &&
           !IsSoftwareRasteriser(picture->Description());
}
