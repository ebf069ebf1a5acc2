#include "platform/codecs/ClipCodecs.h"

#include <stdexcept>
#include <string>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

namespace {
// Pictures apart between key frames: a player seeks to a key frame, so one every five seconds.
constexpr unsigned KeyFrameDistance = 250;
// libvpx's real-time speed: 6 and 7 were 15 to 25 % slower for at most 1 dB (BENCHMARKS.md,
// Clips).
constexpr int Speed = 8;
// The first picture's largest quantizer: within 10 of the game's colours in every channel
// (at 20 the largest error was 25, at 4 it was 8; the clip grows by 2 %).
constexpr unsigned FirstFrameQuantizer = 8;

class TVp9Encoder final : public TVideoEncoder {
public:
    explicit TVp9Encoder(const TVideoEncoderSettings& settings)
        : width_(settings.Width), height_(settings.Height)
    {
        vpx_codec_enc_cfg_t config{};
        if (vpx_codec_enc_config_default(vpx_codec_vp9_cx(), &config, 0) != VPX_CODEC_OK)
            throw std::runtime_error("VP9 encoder: no default settings");
        config.g_w = static_cast<unsigned>(settings.Width);
        config.g_h = static_cast<unsigned>(settings.Height);
        config.g_timebase = {1, settings.FramesPerSecond};
        config.g_threads = static_cast<unsigned>(settings.Threads);
        config.g_lag_in_frames = 0;
        config.g_error_resilient = 0;
        // Variable: at a minute's rate it gave 33 to 38 dB where a constant rate gave 30 to 33, in
        // fewer bytes; its aim is looser (11 % over at 140 s), which the clip's retry catches.
        config.rc_end_usage = VPX_VBR;
        config.rc_target_bitrate = static_cast<unsigned>(settings.BitsPerSecond / 1000);
        config.rc_undershoot_pct = 100;
        config.rc_overshoot_pct = 15;
        config.rc_min_quantizer = 2;
        // Up to the coarsest: at 56 a long busy flight could not be brought under the file's size.
        config.rc_max_quantizer = 63;
        config.kf_mode = VPX_KF_AUTO;
        config.kf_min_dist = 0;
        config.kf_max_dist = KeyFrameDistance;
        // The first picture is what a viewer sees before pressing play: drawn nearly exactly.
        config_ = config;
        config.rc_max_quantizer = FirstFrameQuantizer;
        Check(vpx_codec_enc_init(&codec_, vpx_codec_vp9_cx(), &config, 0), "cannot start");
        started_ = true;
        Check(vpx_codec_control(&codec_, VP8E_SET_CPUUSED, Speed), "speed");
        Check(vpx_codec_control(&codec_, VP9E_SET_ROW_MT, 1), "row threads");
        Check(vpx_codec_control(&codec_, VP9E_SET_TILE_COLUMNS, 2), "tiles");
        // The game's pictures are drawn, not filmed: the screen-content tools fit them.
        Check(vpx_codec_control(&codec_, VP9E_SET_TUNE_CONTENT, VP9E_CONTENT_SCREEN), "tuning");
        // The colours as the picture's conversion made them, so a player turns them back alike.
        Check(vpx_codec_control(&codec_, VP9E_SET_COLOR_SPACE, VPX_CS_BT_601), "colour space");
        Check(vpx_codec_control(&codec_, VP9E_SET_COLOR_RANGE, VPX_CR_STUDIO_RANGE), "range");
    }

    ~TVp9Encoder() override
    {
        if (started_)
            vpx_codec_destroy(&codec_);
    }
    TVp9Encoder(const TVp9Encoder&) = delete;
    TVp9Encoder& operator=(const TVp9Encoder&) = delete;

    const char* CodecId() const override { return "V_VP9"; }

    void Encode(const TI420Picture& picture, std::vector<TEncodedPacket>& out) override
    {
        if (picture.Width != width_ || picture.Height != height_)
            throw std::runtime_error("VP9 encoder: a picture of another size");
        vpx_image_t image{};
        // The planes are only read; libvpx's image type has no const.
        auto* y = const_cast<unsigned char*>(picture.Y.data());
        vpx_img_wrap(&image, VPX_IMG_FMT_I420, static_cast<unsigned>(width_),
                     static_cast<unsigned>(height_), 1, y);
        image.planes[VPX_PLANE_U] = const_cast<unsigned char*>(picture.U.data());
        image.planes[VPX_PLANE_V] = const_cast<unsigned char*>(picture.V.data());
        image.stride[VPX_PLANE_Y] = width_;
        image.stride[VPX_PLANE_U] = image.stride[VPX_PLANE_V] = width_ / 2;
        Check(vpx_codec_encode(&codec_, &image, frame_++, 1, 0, VPX_DL_REALTIME), "cannot encode");
        Collect(out);
        if (frame_ == 1)
            Check(vpx_codec_enc_config_set(&codec_, &config_), "settings");
    }

    void Finish(std::vector<TEncodedPacket>& out) override
    {
        Check(vpx_codec_encode(&codec_, nullptr, -1, 1, 0, VPX_DL_REALTIME), "cannot finish");
        Collect(out);
    }

private:
    void Collect(std::vector<TEncodedPacket>& out)
    {
        vpx_codec_iter_t at = nullptr;
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&codec_, &at)) {
            if (packet->kind != VPX_CODEC_CX_FRAME_PKT)
                continue;
            const auto* bytes = static_cast<const std::uint8_t*>(packet->data.frame.buf);
            out.push_back({{bytes, bytes + packet->data.frame.sz},
                           packet->data.frame.pts,
                           (packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0});
        }
    }

    void Check(vpx_codec_err_t result, const char* what)
    {
        if (result == VPX_CODEC_OK)
            return;
        std::string message =
            std::string("VP9 encoder: ") + what + ": " + vpx_codec_err_to_string(result);
        if (started_)
            if (const char* detail = vpx_codec_error_detail(&codec_))
                message += std::string(" (") + detail + ")";
        throw std::runtime_error(message);
    }

    vpx_codec_ctx_t codec_{};
    vpx_codec_enc_cfg_t config_{};
    int width_, height_;
    vpx_codec_pts_t frame_ = 0;
    bool started_ = false;
};
} // namespace

std::unique_ptr<TVideoEncoder> CreateVp9Encoder(const TVideoEncoderSettings& settings)
{
    if (settings.Width <= 0 || settings.Height <= 0 || settings.Width % 2 || settings.Height % 2 ||
        settings.FramesPerSecond <= 0 || settings.BitsPerSecond < 1000 || settings.Threads < 1)
        throw std::runtime_error("VP9 encoder: unusable settings");
    return std::make_unique<TVp9Encoder>(settings);
}
