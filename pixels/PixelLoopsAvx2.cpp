// AVX2 loops for 16- and 32-bit pixels, compiled for AVX2 function by function (never for the
// whole file), so the rest of the program still runs on any x86-64; chosen at run time.

#include "pixels/PixelLoops.h"

#if defined(__x86_64__)

#include <immintrin.h>

// Processes runs of 2- and 4-byte pixels in 256-bit vectors, either one-to-one from a source row
// or sampled along a 16.16 line through the pattern. The two selectors at the end map an op to a
// template instance, so the keyed and blend choices are settled before a loop starts. Each loop
// spreads the op's mask, key and weights over vector lanes, handles 8 or 16 pixels per step, then
// finishes the remainder by a scalar tail, an overlapping vector or masked lanes. Blends must
// agree bit for bit with BlendPixel, because the span tails call it for the last pixels of the
// same run.
#define VOLANTIS_AVX2 __attribute__((target("avx2")))

namespace {

// Per-byte weights of a 32-bit pixel, widened to 16-bit lanes: the source weight on the three
// channel bytes, the destination weight with blue's 256 - Alpha; other bytes weigh 0.
struct TWeights32 {
    std::uint64_t Source = 0, Dest = 0;
};

// Blend8x32 works on whole bytes, so a 32-bit layout qualifies for it only when each channel fills
// exactly one byte. Channels may come in any byte order, since Weights32 places the weights by
// shift.
bool ByteAligned(const TPixelLayout& l)
{
    return l.Bytes == 4 && l.Red.Bits == 8 && l.Green.Bits == 8 && l.Blue.Bits == 8 &&
           l.Red.Shift % 8 == 0 && l.Green.Shift % 8 == 0 && l.Blue.Shift % 8 == 0;
}

TWeights32 Weights32(const TPixelOp& op)
{
    TWeights32 w;
    // Widening bytes to 16-bit lanes doubles each bit position, hence shift * 2: a channel at bit
    // 16 gets its weight at bit 32. One 64-bit word therefore holds the weights of one pixel.
    const auto put = [](std::uint64_t& word, int shift, std::uint32_t value) {
        word |= static_cast<std::uint64_t>(value) << (shift * 2);
    };
    put(w.Source, op.Layout.Red.Shift, op.Weights.Source);
    put(w.Source, op.Layout.Green.Shift, op.Weights.Source);
    put(w.Source, op.Layout.Blue.Shift, op.Weights.Source);
    put(w.Dest, op.Layout.Red.Shift, op.Weights.DestRedGreen);
    put(w.Dest, op.Layout.Green.Shift, op.Weights.DestRedGreen);
    put(w.Dest, op.Layout.Blue.Shift, op.Weights.DestBlue);
    return w;
}

// The 16-bit sums cannot overflow: the largest is blue's, 255 * 256 = 65280. Unpack and pack both
// work within 128-bit halves, so the pixels return to their original order. With alpha 128 and 200
// in both pixels, red gives (200 * 128 + 200 * 127) >> 8 = 199 and blue gives 200. The byte
// outside the channels has weight 0 and comes out 0, as in BlendPixel.
VOLANTIS_AVX2 inline __m256i Blend8x32(__m256i s, __m256i d, __m256i ws, __m256i wd)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), ws),
                                        _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), wd));
    const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), ws),
                                        _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), wd));
    return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
}

// Pixel i of a vector: keyed samples keep the destination.
VOLANTIS_AVX2 inline __m256i Keep32(__m256i s, __m256i result, __m256i d, __m256i mask, __m256i key)
{
    // The comparison fills a matching lane with ones, so all four bytes of that pixel come from d.
    // It tests s, the sample before blending, and relies on key being masked already.
    return _mm256_blendv_epi8(result, d, _mm256_cmpeq_epi32(_mm256_and_si256(s, mask), key));
}

// Finishes a run one pixel at a time, so it accepts any count, including 0, and touches nothing
// beyond the run.
template <bool Keyed, bool Blend>
void Tail32(std::uint8_t* dest, const std::uint8_t* source, int count, const TPixelOp& op)
{
    for (int i = 0; i < count; ++i, dest += 4, source += 4) {
        std::uint32_t p = TPixelIo<4>::Load(source);
        if (Keyed && (p & op.Layout.ColourMask) == op.Key)
            continue;
        if (Blend)
            p = BlendPixel(p, TPixelIo<4>::Load(dest), op.Layout, op.Weights);
        TPixelIo<4>::Store(dest, p);
    }
}

VOLANTIS_AVX2 inline void KeyedStep32(std::uint8_t* dest, const std::uint8_t* source, __m256i mask,
                                      __m256i key)
{
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    __m256i* d = reinterpret_cast<__m256i*>(dest);
    _mm256_storeu_si256(d, Keep32(s, s, _mm256_loadu_si256(d), mask, key));
}

VOLANTIS_AVX2 void SpanKeyed32(std::uint8_t* dest, const std::uint8_t* source, int count,
                               const TPixelOp& op)
{
    // The closing vector starts at count - 8, which would lie before the run if it were shorter
    // than one vector.
    if (count < 8) {
        Tail32<true, false>(dest, source, count, op);
        return;
    }
    const __m256i mask = _mm256_set1_epi32(static_cast<int>(op.Layout.ColourMask));
    const __m256i key = _mm256_set1_epi32(static_cast<int>(op.Key));
    int i = 0;
    // With 19 pixels, steps start at 0 and 8, and the closing one at 11. Pixels 11 to 15 are done
    // twice with the same outcome: keyed ones keep the destination, others get the same source
    // value.
    for (; i + 8 <= count; i += 8)
        KeyedStep32(dest + i * 4, source + i * 4, mask, key);
    // A keyed copy may redo pixels: the last vector ends exactly at the run's end.
    if (i < count)
        KeyedStep32(dest + (count - 8) * 4, source + (count - 8) * 4, mask, key);
}

template <bool Keyed>
VOLANTIS_AVX2 void SpanBlend32(std::uint8_t* dest, const std::uint8_t* source, int count,
                               const TPixelOp& op)
{
    const TWeights32 w = Weights32(op);
    const __m256i ws = _mm256_set1_epi64x(static_cast<long long>(w.Source));
    const __m256i wd = _mm256_set1_epi64x(static_cast<long long>(w.Dest));
    const __m256i mask = _mm256_set1_epi32(static_cast<int>(op.Layout.ColourMask));
    const __m256i key = _mm256_set1_epi32(static_cast<int>(op.Key));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i * 4));
        __m256i* p = reinterpret_cast<__m256i*>(dest + i * 4);
        const __m256i d = _mm256_loadu_si256(p);
        __m256i r = Blend8x32(s, d, ws, wd);
        if (Keyed)
            r = Keep32(s, r, d, mask, key);
        _mm256_storeu_si256(p, r);
    }
    // Unlike a keyed copy, a blend must not redo pixels, since a second pass would mix the source
    // in again. Of 19 pixels, 16 go through vectors and 3 through the scalar tail.
    Tail32<Keyed, true>(dest + i * 4, source + i * 4, count - i, op);
}

// Steps eight samples at once, with u and v holding the 16.16 coordinates of pixels i to i + 7.
// Coordinates and byte offsets have to fit in 31 bits, which the caller establishes beforehand.
template <bool Keyed, bool Blend>
VOLANTIS_AVX2 void AffineRow32(std::uint8_t* dest, int count, const TRowSamples& s,
                               const TPixelOp& op)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Lane n starts at U + n * DU. With U = 98304 (1.5) and DU = 32768 (0.5), the first four lanes
    // take source columns 1, 2, 2 and 3.
    __m256i u =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(s.U)),
                         _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(s.DU))));
    __m256i v =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(s.V)),
                         _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(s.DV))));
    // Cutting the step to 32 bits does no harm: lane additions wrap modulo 2^32, so any coordinate
    // that fits still comes out exact.
    const __m256i du = _mm256_set1_epi32(static_cast<int>(s.DU * 8));
    const __m256i dv = _mm256_set1_epi32(static_cast<int>(s.DV * 8));
    const __m256i pitch = _mm256_set1_epi32(static_cast<int>(s.Pitch));
    const __m256i mask = _mm256_set1_epi32(static_cast<int>(op.Layout.ColourMask));
    const __m256i key = _mm256_set1_epi32(static_cast<int>(op.Key));
    TWeights32 w;
    if (Blend)
        w = Weights32(op);
    const __m256i ws = _mm256_set1_epi64x(static_cast<long long>(w.Source));
    const __m256i wd = _mm256_set1_epi64x(static_cast<long long>(w.Dest));
    const int* origin = reinterpret_cast<const int*>(s.Origin);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // Samples inside the pattern have non-negative coordinates, so a logical shift yields the
        // row and column. The offset is in bytes, row * pitch + column * 4, and may be negative
        // when the pitch is; the gather sign-extends it.
        const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 16), pitch),
                                                _mm256_slli_epi32(_mm256_srli_epi32(u, 16), 2));
        const __m256i p = _mm256_i32gather_epi32(origin, offset, 1);
        __m256i* out = reinterpret_cast<__m256i*>(dest + i * 4);
        // A plain copy skips loading the destination, which only keying and blending need.
        if (Keyed || Blend) {
            const __m256i d = _mm256_loadu_si256(out);
            __m256i r = Blend ? Blend8x32(p, d, ws, wd) : p;
            if (Keyed)
                r = Keep32(p, r, d, mask, key);
            _mm256_storeu_si256(out, r);
        } else {
            _mm256_storeu_si256(out, p);
        }
        u = _mm256_add_epi32(u, du);
        v = _mm256_add_epi32(v, dv);
    }
    if (i < count) {
        // The last lanes: gathered and stored under a mask, so nothing past the run is touched.
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lane);
        const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 16), pitch),
                                                _mm256_slli_epi32(_mm256_srli_epi32(u, 16), 2));
        // Lanes beyond the run may have coordinates outside the pattern. The live mask stops their
        // loads, and their offsets are zeroed as well.
        const __m256i p = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), origin,
                                                      _mm256_and_si256(offset, live), live, 1);
        int* out = reinterpret_cast<int*>(dest + i * 4);
        __m256i r = p;
        // Keyed pixels are removed from the store mask instead of being merged from the
        // destination, so a keyed copy needs no destination load here. With 3 pixels left and the
        // second keyed, only lanes 0 and 2 are written.
        __m256i store = live;
        if (Blend)
            r = Blend8x32(p, _mm256_maskload_epi32(out, live), ws, wd);
        if (Keyed)
            store = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(p, mask), key), live);
        _mm256_maskstore_epi32(out, store, r);
    }
}

// 16-bit pixels: each channel widened to its 8-bit value in a 16-bit lane.
struct TChannel16 {
    // The shift counts sit in 128-bit registers because the AVX2 shifts by a run-time count take
    // it from there, one count for all lanes.
    __m128i Shift, Up;
    __m256i Mask, PutMask;
};

VOLANTIS_AVX2 inline TChannel16 Channel16(TChannel c)
{
    // A 5-bit channel at bit 11 gives Up 3, Mask 31 and PutMask 0xF800.
    return {_mm_cvtsi32_si128(c.Shift), _mm_cvtsi32_si128(8 - c.Bits),
            _mm256_set1_epi16(static_cast<short>((1 << c.Bits) - 1)),
            _mm256_set1_epi16(static_cast<short>(((1 << c.Bits) - 1) << c.Shift))};
}

// Follows the steps of BlendChannel in 16-bit lanes, where the sum again stays at or below 65280.
// For a 5-bit channel with source 31, destination 0 and alpha 128: 31 becomes 248, 248 * 128 >> 8
// is 124, and 124 >> 3 stores 15.
VOLANTIS_AVX2 inline __m256i BlendChannel16(__m256i s, __m256i d, const TChannel16& c, __m256i ws,
                                            __m256i wd)
{
    const __m256i s8 =
        _mm256_sll_epi16(_mm256_and_si256(_mm256_srl_epi16(s, c.Shift), c.Mask), c.Up);
    const __m256i d8 =
        _mm256_sll_epi16(_mm256_and_si256(_mm256_srl_epi16(d, c.Shift), c.Mask), c.Up);
    const __m256i r8 = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(s8, ws), _mm256_mullo_epi16(d8, wd)), 8);
    return _mm256_and_si256(_mm256_sll_epi16(_mm256_srl_epi16(r8, c.Up), c.Shift), c.PutMask);
}

template <bool Keyed, bool Blend>
void Tail16(std::uint8_t* dest, const std::uint8_t* source, int count, const TPixelOp& op)
{
    for (int i = 0; i < count; ++i, dest += 2, source += 2) {
        std::uint32_t p = TPixelIo<2>::Load(source);
        if (Keyed && (p & op.Layout.ColourMask) == op.Key)
            continue;
        if (Blend)
            p = BlendPixel(p, TPixelIo<2>::Load(dest), op.Layout, op.Weights);
        TPixelIo<2>::Store(dest, p);
    }
}

VOLANTIS_AVX2 inline void KeyedStep16(std::uint8_t* dest, const std::uint8_t* source, __m256i mask,
                                      __m256i key)
{
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    __m256i* d = reinterpret_cast<__m256i*>(dest);
    const __m256i keep = _mm256_cmpeq_epi16(_mm256_and_si256(s, mask), key);
    _mm256_storeu_si256(d, _mm256_blendv_epi8(s, _mm256_loadu_si256(d), keep));
}

VOLANTIS_AVX2 void SpanKeyed16(std::uint8_t* dest, const std::uint8_t* source, int count,
                               const TPixelOp& op)
{
    // Same rule as in SpanKeyed32, with 16 pixels to a vector: shorter runs have no room for the
    // overlapping last step.
    if (count < 16) {
        Tail16<true, false>(dest, source, count, op);
        return;
    }
    const __m256i mask = _mm256_set1_epi16(static_cast<short>(op.Layout.ColourMask));
    const __m256i key = _mm256_set1_epi16(static_cast<short>(op.Key));
    int i = 0;
    for (; i + 16 <= count; i += 16)
        KeyedStep16(dest + i * 2, source + i * 2, mask, key);
    if (i < count)
        KeyedStep16(dest + (count - 16) * 2, source + (count - 16) * 2, mask, key);
}

template <bool Keyed>
VOLANTIS_AVX2 void SpanBlend16(std::uint8_t* dest, const std::uint8_t* source, int count,
                               const TPixelOp& op)
{
    const TChannel16 red = Channel16(op.Layout.Red), green = Channel16(op.Layout.Green),
                     blue = Channel16(op.Layout.Blue);
    const __m256i ws = _mm256_set1_epi16(static_cast<short>(op.Weights.Source));
    const __m256i wrg = _mm256_set1_epi16(static_cast<short>(op.Weights.DestRedGreen));
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(op.Weights.DestBlue));
    const __m256i mask = _mm256_set1_epi16(static_cast<short>(op.Layout.ColourMask));
    const __m256i key = _mm256_set1_epi16(static_cast<short>(op.Key));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i * 2));
        __m256i* p = reinterpret_cast<__m256i*>(dest + i * 2);
        const __m256i d = _mm256_loadu_si256(p);
        // Each channel result is zero outside its own bits, so OR joins them into a pixel. Blue is
        // blended apart because its destination weight differs.
        __m256i r = _mm256_or_si256(_mm256_or_si256(BlendChannel16(s, d, red, ws, wrg),
                                                    BlendChannel16(s, d, green, ws, wrg)),
                                    BlendChannel16(s, d, blue, ws, wb));
        if (Keyed)
            r = _mm256_blendv_epi8(r, d, _mm256_cmpeq_epi16(_mm256_and_si256(s, mask), key));
        _mm256_storeu_si256(p, r);
    }
    Tail16<Keyed, true>(dest + i * 2, source + i * 2, count - i, op);
}

} // namespace

// An unkeyed, unblended span gets nullptr, as does a 32-bit blend whose channels are not whole
// bytes. 16-bit blends need no such test, since Channel16 takes each channel's shift and width
// from the layout.
TSpanRow SelectSpanRowAvx2(const TPixelOp& op)
{
    if (op.Layout.Bytes == 4) {
        if (!op.Blend)
            return op.Keyed ? SpanKeyed32 : nullptr;
        if (!ByteAligned(op.Layout))
            return nullptr;
        return op.Keyed ? SpanBlend32<true> : SpanBlend32<false>;
    }
    if (op.Layout.Bytes == 2) {
        if (!op.Blend)
            return op.Keyed ? SpanKeyed16 : nullptr;
        return op.Keyed ? SpanBlend16<true> : SpanBlend16<false>;
    }
    return nullptr;
}

// Only 4-byte pixels are covered, as AffineRow32 gathers whole 32-bit values. The op does not tell
// whether coordinates fit the lanes, so the caller must check that before using the result.
TAffineRow SelectAffineRowAvx2(const TPixelOp& op)
{
    if (op.Layout.Bytes != 4)
        return nullptr;
    if (!op.Blend)
        return op.Keyed ? AffineRow32<true, false> : AffineRow32<false, false>;
    if (!ByteAligned(op.Layout))
        return nullptr;
    return op.Keyed ? AffineRow32<true, true> : AffineRow32<false, true>;
}

#else

// Targets other than x86-64 get the same answer as an op that is not covered, so callers need no
// platform test.
TSpanRow SelectSpanRowAvx2(const TPixelOp&)
{
    return nullptr;
}
TAffineRow SelectAffineRowAvx2(const TPixelOp&)
{
    return nullptr;
}

#endif
