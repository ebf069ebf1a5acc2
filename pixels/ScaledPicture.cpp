/*
 * Copies a frame into its place in a target in one of three ways: repeated blocks for whole
 * factors, two-tap blending for other enlargements, area averaging when either side shrinks. A
 * draw checks and clamps its input, builds or reuses the tables its way needs, then goes row by
 * row; the first two ways run 32-bit pixels through row kernels picked by SIMD level. Kernels that
 * take source pixels in groups pass the leftovers on until the scalar code ends the row with the
 * same arithmetic. Tables and row buffers belong to the scaler and change while drawing, so two
 * draws on one scaler must not overlap.
 */
#include "pixels/ScaledPicture.h"

#include "pixels/PixelLoops.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
// The attribute lets single functions use wider instructions than the rest of the code is built
// for. A function marked this way may run only once SimdLevel() has reported that level, which the
// Select functions check.
#define VOLANTIS_AVX2 __attribute__((target("avx2")))
#define VOLANTIS_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))
#endif

// The upper and lower bars take the full target width and the side bars only the picture's rows,
// so the four never overlap. A 60 x 40 picture at (10, 20) in a 100 x 80 target leaves rows 0 to
// 20 and 60 to 80, and between them columns 0 to 10 and 70 to 100.
std::array<TRect, 4> BarsAround(const TPicturePlacement& at, int targetWidth, int targetHeight)
{
    const TRect picture = IntersectRect(Bounds(at.Left, at.Top, at.Width, at.Height),
                                        {0, 0, targetWidth, targetHeight});
    // With nothing of the picture inside the target, the whole target is one bar.
    if (picture.IsEmpty())
        return {TRect{0, 0, targetWidth, targetHeight}, {}, {}, {}};
    return {TRect{0, 0, targetWidth, picture.Top},
            {0, picture.Bottom, targetWidth, targetHeight},
            {0, picture.Top, picture.Left, picture.Bottom},
            {picture.Right, picture.Top, targetWidth, picture.Bottom}};
}

namespace {

// One byte of a blend: w of 256 for b.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    // The added 128 rounds to nearest: a = 10, b = 20, w = 64 gives (1920 + 1280 + 128) >> 8 = 13.
    // With w = 0 the result is exactly a, which the vector code relies on for pixels without a
    // second tap.
    return (a * (256 - w) + b * w + 128) >> 8;
}

inline std::uint32_t MixPixel(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= Mix((a >> shift) & 0xFF, (b >> shift) & 0xFF, w) << shift;
    return out;
}

// Rows are bytes: a frame's rows need not start on a 4-byte boundary.
inline std::uint32_t Pixel(const std::uint8_t* row, std::ptrdiff_t x)
{
    std::uint32_t p;
    std::memcpy(&p, row + x * 4, 4);
    return p;
}

inline void Put(std::uint8_t* row, std::ptrdiff_t x, std::uint32_t p)
{
    std::memcpy(row + x * 4, &p, 4);
}

// Each of count source pixels written factor times.
void WidenRowScalar(const std::uint8_t* source, std::uint8_t* target, int count, int factor)
{
    for (int x = 0; x < count; ++x)
        for (int i = 0; i < factor; ++i, target += 4)
            std::memcpy(target, source + x * 4, 4);
}

void SharpRowScalar(const std::uint8_t* source, int /*sourceWidth*/, std::uint8_t* target,
                    const std::int32_t* index, const std::uint16_t* weight, int count)
{
    // A zero weight must skip the second read: the last source pixel has no neighbour, so index +
    // 1 would lie beyond the row.
    for (int x = 0; x < count; ++x)
        Put(target, x,
            weight[x] ? MixPixel(Pixel(source, index[x]), Pixel(source, index[x] + 1), weight[x])
                      : Pixel(source, index[x]));
}

void BlendRowsScalar(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* target, int count,
                     std::uint32_t w)
{
    for (int x = 0; x < count; ++x)
        Put(target, x, MixPixel(Pixel(a, x), Pixel(b, x), w));
}

#if defined(__x86_64__)
// Factors of eight and more: each pixel fills its block with whole vectors, the last one ending
// at the block's end (over the one before where the factor is no multiple of eight).
VOLANTIS_AVX2 void FillBlocksAvx2(const std::uint8_t* source, std::uint8_t* target, int count,
                                  int factor)
{
    // Needs factor >= 8, or the last store would begin before the block. With factor 11 the loop
    // stores pixels 0 to 7 and the final store covers 3 to 10, so nothing lands past the block.
    for (int x = 0; x < count; ++x, target += 4 * factor) {
        const __m256i v = _mm256_set1_epi32(static_cast<int>(Pixel(source, x)));
        for (int i = 0; i < factor - 8; i += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 4 * i), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 4 * (factor - 8)), v);
    }
}

VOLANTIS_AVX512 void FillBlocksAvx512(const std::uint8_t* source, std::uint8_t* target, int count,
                                      int factor)
{
    // The same overlap with sixteen lanes, so factor must be at least 16: for 20 the stores cover
    // pixels 0 to 15 and 4 to 19.
    for (int x = 0; x < count; ++x, target += 4 * factor) {
        const __m512i v = _mm512_set1_epi32(static_cast<int>(Pixel(source, x)));
        for (int i = 0; i < factor - 16; i += 16)
            _mm512_storeu_si512(target + 4 * i, v);
        _mm512_storeu_si512(target + 4 * (factor - 16), v);
    }
}

// Factors up to eight: eight source pixels become factor vectors, output lane t of vector j
// being source (8j + t) / factor.
VOLANTIS_AVX2 void WidenRowAvx2(const std::uint8_t* source, std::uint8_t* target, int count,
                                int factor)
{
    if (factor > 8) {
        FillBlocksAvx2(source, target, count, factor);
        return;
    }
    // The lane tables depend on factor alone, so one set serves the whole row. With factor 3,
    // vector 1 holds outputs 8 to 15 and takes sources 2, 3, 3, 3, 4, 4, 4, 5.
    __m256i lanes[8];
    for (int j = 0; j < factor; ++j)
        lanes[j] = _mm256_setr_epi32(
            (8 * j) / factor, (8 * j + 1) / factor, (8 * j + 2) / factor, (8 * j + 3) / factor,
            (8 * j + 4) / factor, (8 * j + 5) / factor, (8 * j + 6) / factor, (8 * j + 7) / factor);
    int x = 0;
    for (; x + 8 <= count; x += 8, target += 32 * factor) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x * 4));
        for (int j = 0; j < factor; ++j)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 32 * j),
                                _mm256_permutevar8x32_epi32(v, lanes[j]));
    }
    // Fewer than eight pixels remain, and a full vector load could read past the source row. The
    // loop has already moved target along, while source still points at the row's start.
    WidenRowScalar(source + x * 4, target, count - x, factor);
}

// Sixteen source pixels become factor vectors up to eight; blocks of sixteen and more are
// filled, those between by eight lanes.
VOLANTIS_AVX512 void WidenRowAvx512(const std::uint8_t* source, std::uint8_t* target, int count,
                                    int factor)
{
    // Blocks of 9 to 15 pixels are narrower than a 512-bit vector, so a sixteen-lane store would
    // spill out of them; the eight-lane filler fits.
    if (factor > 8) {
        if (factor >= 16)
            FillBlocksAvx512(source, target, count, factor);
        else
            FillBlocksAvx2(source, target, count, factor);
        return;
    }
    __m512i lanes[8];
    for (int j = 0; j < factor; ++j) {
        alignas(64) std::int32_t index[16];
        for (int t = 0; t < 16; ++t)
            index[t] = (16 * j + t) / factor;
        lanes[j] = _mm512_load_si512(index);
    }
    int x = 0;
    for (; x + 16 <= count; x += 16, target += 64 * factor) {
        // Both table operands are v and no index exceeds 15 (factor 8, last lane: (112 + 15) / 8 =
        // 15), so the permute is a plain sixteen-lane lookup.
        const __m512i v = _mm512_loadu_si512(source + x * 4);
        for (int j = 0; j < factor; ++j)
            _mm512_storeu_si512(target + 64 * j, _mm512_permutex2var_epi32(v, lanes[j], v));
    }
    WidenRowAvx2(source + x * 4, target, count - x, factor);
}

// Eight pixels' bytes blended in 16-bit lanes: (a * (256 - w) + b * w + 128) >> 8, w per lane.
VOLANTIS_AVX2 inline __m256i Mix8(__m256i a, __m256i b, __m256i wlo, __m256i whi)
{
    // Unsigned 16-bit lanes are enough: the largest sum is 255 * 256 + 128 = 65408. The multiply
    // keeps the low 16 bits, which are the same for signed and unsigned, and the final shift must
    // be the logical one because the top bit may be set.
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128);
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i lo =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero),
                                                             _mm256_sub_epi16(full, wlo)),
                                          _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wlo)),
                         half);
    const __m256i hi =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero),
                                                             _mm256_sub_epi16(full, whi)),
                                          _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), whi)),
                         half);
    // Unpacking and packing both work within 128-bit halves, so the pack restores the pixel order.
    // After the shift no lane exceeds 255 and the saturation changes nothing.
    return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
}

VOLANTIS_AVX2 void BlendRowsAvx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* target,
                                 int count, std::uint32_t w)
{
    const __m256i weight = _mm256_set1_epi16(static_cast<short>(w));
    int x = 0;
    for (; x + 8 <= count; x += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + x * 4),
                            Mix8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x * 4)),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x * 4)),
                                 weight, weight));
    BlendRowsScalar(a + x * 4, b + x * 4, target + x * 4, count - x, w);
}

// Expects tables as Describe builds them: index never decreases, and a non-zero weight promises a
// source pixel at index + 1. The source width serves only to keep the eight-pixel load inside the
// row.
VOLANTIS_AVX2 void SharpRowAvx2(const std::uint8_t* source, int sourceWidth, std::uint8_t* target,
                                const std::int32_t* index, const std::uint16_t* weight, int count)
{
    const int* base = reinterpret_cast<const int*>(source);
    // Each pixel's weight on its four bytes: unpacking puts pixels 0, 1 (and 4, 5) low, 2, 3
    // (and 6, 7) high.
    const __m256i toLow = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0,
                                           1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i toHigh = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13,
                                            8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i i = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + x));
        // Zero-extending lines the weights up with the 32-bit indices, so one vector serves both
        // the test for blended lanes and the two shuffles.
        const __m256i w =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + x)));
        const int first = index[x];
        __m256i a, b;
        // As index never decreases, lanes 0 and 7 bound all the taps. With first = 10 and index[x
        // + 7] = 14 the furthest tap is pixel 15, position 5 of the load, and the load itself
        // needs pixels 10 to 17 to exist. A lane of weight 0 may pick up a second pixel it does
        // not need, since Mix8 then returns a.
        if (index[x + 7] + 1 - first < 8 && first + 8 <= sourceWidth) {
            // Widening: the eight screen pixels take their two taps from eight source pixels
            // in a row, so one load and two permutes do instead of two gathers.
            const __m256i v =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + first * 4));
            const __m256i near = _mm256_sub_epi32(i, _mm256_set1_epi32(first));
            a = _mm256_permutevar8x32_epi32(v, near);
            b = _mm256_permutevar8x32_epi32(v, _mm256_add_epi32(near, _mm256_set1_epi32(1)));
        } else {
            // Taken when the taps are too far apart for one load, or when that load would pass the
            // end of the row; each lane then reads just its own pixel.
            a = _mm256_i32gather_epi32(base, i, 4);
            // The second pixel only where it is blended in: the last one has none after it.
            const __m256i blended = _mm256_xor_si256(_mm256_cmpeq_epi32(w, _mm256_setzero_si256()),
                                                     _mm256_set1_epi32(-1));
            // The base is one pixel further on, so index i reads pixel i + 1. Lanes outside the
            // mask read nothing and keep the value from a.
            b = _mm256_mask_i32gather_epi32(a, reinterpret_cast<const int*>(source + 4), i, blended,
                                            4);
        }
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(target + x * 4),
            Mix8(a, b, _mm256_shuffle_epi8(w, toLow), _mm256_shuffle_epi8(w, toHigh)));
    }
    // The indices count from the start of the row, so source stays where it is and only the tables
    // and the target move on.
    SharpRowScalar(source, sourceWidth, target + x * 4, index + x, weight + x, count - x);
}
#endif

using TWiden = void (*)(const std::uint8_t*, std::uint8_t*, int, int);
using TSharpRow = void (*)(const std::uint8_t*, int, std::uint8_t*, const std::int32_t*,
                           const std::uint16_t*, int);
using TBlendRows = void (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, int,
                            std::uint32_t);

// Widening is the one step with sixteen-lane code, so the two levels are told apart here. The
// selectors below use >= on the level's order, which gives Avx512 their eight-lane version.
TWiden SelectWiden()
{
#if defined(__x86_64__)
    if (SimdLevel() == TSimdLevel::Avx512)
        return WidenRowAvx512;
    if (SimdLevel() == TSimdLevel::Avx2)
        return WidenRowAvx2;
#endif
    return WidenRowScalar;
}

TSharpRow SelectSharpRow()
{
#if defined(__x86_64__)
    if (SimdLevel() >= TSimdLevel::Avx2)
        return SharpRowAvx2;
#endif
    return SharpRowScalar;
}

TBlendRows SelectBlendRows()
{
#if defined(__x86_64__)
    if (SimdLevel() >= TSimdLevel::Avx2)
        return BlendRowsAvx2;
#endif
    return BlendRowsScalar;
}

// The other depths, whole factors only: each pixel written factor times.
void WidenBytes(const std::uint8_t* source, std::uint8_t* target, int count, int factor, int bytes)
{
    for (int x = 0; x < count; ++x, source += bytes)
        for (int i = 0; i < factor; ++i, target += bytes)
            std::memcpy(target, source, static_cast<std::size_t>(bytes));
}
} // namespace

// Requires from <= to, which DrawRows ensures by sending smaller pictures elsewhere: a screen
// pixel is then no wider than a source pixel and meets two at most. The tables are rebuilt only
// when a size changes.
void TPictureScaler::Describe(TAxis& axis, int from, int to)
{
    if (axis.From == from && axis.To == to)
        return;
    axis.From = from;
    axis.To = to;
    axis.Index.resize(static_cast<std::size_t>(to));
    axis.Weight.resize(static_cast<std::size_t>(to));
    // Source pixel i covers [i * to, (i + 1) * to) and screen pixel x [x * from, (x + 1) * from),
    // both in units of 1 / (from * to) of the picture.
    for (int x = 0; x < to; ++x) {
        // From 2 to 3, screen pixel 1 covers [2, 4) and source pixel 0 ends at 3, so half of it
        // lies in source pixel 1 and the weight is (256 * 1 + 1) / 2 = 128. Screen pixels 0 and 2
        // each lie within one source pixel and get weight 0. The products are 64-bit because two
        // sizes multiplied can exceed 32 bits.
        const std::int64_t start = std::int64_t{x} * from, end = start + from;
        const auto i = static_cast<std::int32_t>(start / to);
        const std::int64_t edge = (std::int64_t{i} + 1) * to;
        axis.Index[static_cast<std::size_t>(x)] = i;
        axis.Weight[static_cast<std::size_t>(x)] =
            edge < end ? static_cast<std::uint16_t>((256 * (end - edge) + from / 2) / from) : 0;
        // From 512 source pixels on, a share just short of whole can round to 256. It becomes the
        // next pixel alone, so stored weights stay in 0..255. That pixel exists, because part of
        // the screen pixel reaches into it.
        if (axis.Weight[static_cast<std::size_t>(x)] == 256) {
            ++axis.Index[static_cast<std::size_t>(x)];
            axis.Weight[static_cast<std::size_t>(x)] = 0;
        }
    }
}

TRect TPictureScaler::Draw(const TPixelView& frame, const TPixelView& target,
                           const TPicturePlacement& at)
{
    return DrawRows(frame, target, at, 0, frame.Height);
}

// Frame rows outside [top, bottom) may still be read, since a screen row at either end can mix in
// a neighbouring one. The frame must therefore hold the whole picture and not just the changed
// rows.
TRect TPictureScaler::DrawRows(const TPixelView& frame, const TPixelView& target,
                               const TPicturePlacement& at, int top, int bottom)
{
    // Pixels are moved as raw bytes without conversion, so the depths must match. A picture wholly
    // outside the target draws nothing.
    if (!frame.Bits || !target.Bits || frame.Width <= 0 || frame.Height <= 0 || at.Width <= 0 ||
        at.Height <= 0 || at.Left + at.Width <= 0 || at.Top + at.Height <= 0 ||
        at.Left >= target.Width || at.Top >= target.Height ||
        frame.Format.BitCount != target.Format.BitCount)
        return {};
    top = std::max(top, 0);
    bottom = std::min(bottom, frame.Height);
    if (top >= bottom)
        return {};
    if (at.Factor > 0)
        return DrawWhole(frame, target, at, top, bottom);
    // The resampling paths write the picture's full width without clipping, so they take only a
    // picture that lies wholly inside the target. DrawWhole clips for itself and is therefore
    // chosen before this test.
    if (at.Left < 0 || at.Top < 0 || at.Left + at.Width > target.Width ||
        at.Top + at.Height > target.Height)
        return {};
    // One shrinking axis is enough to leave the two-tap path: a screen pixel may then cover three
    // or more source pixels, which its tables cannot hold.
    if (at.Width < frame.Width || at.Height < frame.Height)
        return DrawShrunk(frame, target, at, top, bottom);
    return DrawSharp(frame, target, at, top, bottom);
}

TRect TPictureScaler::DrawWhole(const TPixelView& frame, const TPixelView& target,
                                const TPicturePlacement& at, int top, int bottom)
{
    const int bytes = frame.Format.BytesPerPixel(), k = at.Factor;
    // Only what the target shows: the picture may begin before its left or top edge (centred
    // on a smaller target) and end beyond its right or bottom edge.
    const int skipX = std::max(0, -at.Left), skipY = std::max(0, -at.Top);
    const int left = at.Left + skipX;
    const int shownW = std::min(at.Width - skipX, target.Width - left);
    const int shownEnd = std::min(at.Height, target.Height - at.Top); // picture rows shown
    // With Left = -5, factor 3, a frame 10 pixels wide and a target 20 wide, skipX is 5: drawing
    // starts at source column 1, 2 pixels into its block, and (2 + 20 + 2) / 3 = 8 columns cover
    // the 20 pixels shown.
    const int firstColumn = skipX / k, offset = skipX % k;
    const int columns = std::min(frame.Width - firstColumn, (offset + shownW + k - 1) / k);
    // Whole source pixels are widened; a row cut at either end goes through the scratch row.
    const bool cut = offset > 0 || columns * k > shownW;
    // The wideners write whole blocks, which for a cut row would run over the target's edge: those
    // 8 columns make 24 pixels where 20 are shown. The scratch row takes them all and only the
    // shown part is copied out.
    if (cut)
        scratch_.resize(static_cast<std::size_t>(columns) * k * bytes);
    const TWiden widen = SelectWiden();
    const std::size_t rowBytes = static_cast<std::size_t>(shownW) * bytes;
    // These count picture rows, not target rows; at.Top is added only where a target row is
    // addressed.
    const int firstRow = std::max(top * k, skipY), endRow = std::min(bottom * k, shownEnd);
    if (firstRow >= endRow)
        return {};
    // The range may begin or end inside a block, so from and to trim it: with factor 3, picture
    // rows 4 to 8 take 4 and 5 from frame row 1, then 6 and 7 from frame row 2.
    for (int y = firstRow / k; y * k < endRow; ++y) {
        const int from = std::max(y * k, firstRow), to = std::min(y * k + k, endRow);
        std::uint8_t* first = target.Row(at.Top + from) + left * bytes;
        std::uint8_t* into = cut ? scratch_.data() : first;
        const std::uint8_t* source = frame.Row(y) + firstColumn * bytes;
        if (bytes == 4)
            widen(source, into, columns, k);
        else
            WidenBytes(source, into, columns, k, bytes);
        if (cut)
            std::memcpy(first, into + offset * bytes, rowBytes);
        // The other rows of the block are the first one again.
        for (int i = from + 1; i < to; ++i)
            std::memcpy(target.Row(at.Top + i) + left * bytes, first, rowBytes);
    }
    return {left, at.Top + firstRow, left + shownW, at.Top + endRow};
}

// Also handles an axis that grows, since only one of the two need shrink. The weights of a screen
// pixel add up to from: going from 5 to 2, screen pixel 0 gets 2, 2, 1 starting at source pixel 0,
// and screen pixel 1 gets 1, 2, 2 starting at source pixel 2.
void TPictureScaler::DescribeArea(TArea& area, int from, int to)
{
    if (area.From == from && area.To == to)
        return;
    area.From = from;
    area.To = to;
    area.First.assign(static_cast<std::size_t>(to) + 1, 0);
    area.Start.assign(static_cast<std::size_t>(to) + 1, 0);
    area.Weight.clear();
    // As in Describe: source pixel i covers [i * to, (i + 1) * to), screen pixel x
    // [x * from, (x + 1) * from); each tap weighs what the two share.
    for (int x = 0; x < to; ++x) {
        const std::int64_t start = std::int64_t{x} * from, end = start + from;
        // end is exclusive. Dividing end - 1 gives a screen pixel that stops on a source edge no
        // empty tap beyond it, and keeps the last one inside the frame.
        const auto first = static_cast<int>(start / to), last = static_cast<int>((end - 1) / to);
        area.First[static_cast<std::size_t>(x)] = first;
        area.Start[static_cast<std::size_t>(x)] = static_cast<int>(area.Weight.size());
        for (int i = first; i <= last; ++i)
            area.Weight.push_back(static_cast<std::uint32_t>(
                std::min(end, (std::int64_t{i} + 1) * to) - std::max(start, std::int64_t{i} * to)));
    }
    // The closing entry lets the last screen pixel find its end at Start[x + 1] like the others.
    area.Start[static_cast<std::size_t>(to)] = static_cast<int>(area.Weight.size());
}

TRect TPictureScaler::DrawShrunk(const TPixelView& frame, const TPixelView& target,
                                 const TPicturePlacement& at, int top, int bottom)
{
    DescribeArea(acrossArea_, frame.Width, at.Width);
    DescribeArea(downArea_, frame.Height, at.Height);
    // The screen rows whose share of the frame meets rows [top, bottom).
    const int first = static_cast<int>(std::int64_t{top} * at.Height / frame.Height);
    // Rounded up where first is rounded down, so partly touched screen rows count: for 100 frame
    // rows shown as 40, frame rows [11, 14) give first = 440 / 100 = 4 and end = 659 / 100 = 6.
    const int end = static_cast<int>(std::min<std::int64_t>(
        at.Height, (std::int64_t{bottom} * at.Height + frame.Height - 1) / frame.Height));
    if (first >= end)
        return {};
    const int bytes = frame.Format.BytesPerPixel();
    const auto tapsOf = [](const TArea& area, int x) {
        return std::pair{area.Start[static_cast<std::size_t>(x)],
                         area.Start[static_cast<std::size_t>(x) + 1]};
    };
    if (bytes != 4) {
        // Nearest: the source pixel under the screen pixel's centre.
        const auto centre = [](const TArea& area, int i) {
            // The centre is (i + 1/2) * From / To, with both sides doubled to stay in integers:
            // from 5 to 2 it picks source pixels 1 and 3.
            return static_cast<int>((2 * std::int64_t{i} + 1) * area.From / (2 * area.To));
        };
        for (int y = first; y < end; ++y) {
            std::uint8_t* out = target.Row(at.Top + y) + at.Left * bytes;
            const std::uint8_t* row = frame.Row(centre(downArea_, y));
            for (int x = 0; x < at.Width; ++x, out += bytes)
                std::memcpy(out, row + centre(acrossArea_, x) * bytes,
                            static_cast<std::size_t>(bytes));
        }
        return {at.Left, at.Top + first, at.Left + at.Width, at.Top + end};
    }
    // The weights add up to the frame's height going down and its width going across, so the
    // products for one screen pixel add up to this total. Dividing by it keeps each byte within
    // 255, and adding half of it first rounds to nearest.
    const std::uint64_t total = std::uint64_t(frame.Width) * std::uint64_t(frame.Height);
    for (int y = first; y < end; ++y) {
        std::uint8_t* out = target.Row(at.Top + y) + at.Left * 4;
        const auto [downFrom, downTo] = tapsOf(downArea_, y);
        const int firstRow = downArea_.First[static_cast<std::size_t>(y)];
        for (int x = 0; x < at.Width; ++x, out += 4) {
            const auto [acrossFrom, acrossTo] = tapsOf(acrossArea_, x);
            const int firstColumn = acrossArea_.First[static_cast<std::size_t>(x)];
            std::array<std::uint64_t, 4> sum{};
            for (int j = downFrom; j < downTo; ++j) {
                // j runs through the weight table, not the frame; its distance from downFrom is
                // the distance from the first row under this screen row.
                const std::uint8_t* row = frame.Row(firstRow + j - downFrom);
                const std::uint64_t wy = downArea_.Weight[static_cast<std::size_t>(j)];
                for (int i = acrossFrom; i < acrossTo; ++i) {
                    const std::uint32_t p = Pixel(row, firstColumn + i - acrossFrom);
                    const std::uint64_t w = wy * acrossArea_.Weight[static_cast<std::size_t>(i)];
                    for (std::size_t c = 0; c < 4; ++c)
                        sum[c] += w * ((p >> (8 * c)) & 0xFF);
                }
            }
            std::uint32_t pixel = 0;
            for (std::size_t c = 0; c < 4; ++c)
                pixel |= static_cast<std::uint32_t>((sum[c] + total / 2) / total) << (8 * c);
            Put(out, 0, pixel);
        }
    }
    return {at.Left, at.Top + first, at.Left + at.Width, at.Top + end};
}

// Widens a row across only when neither slot holds it, so enlarged pictures reuse one widened row
// for several screen rows. As long as rows are asked for in rising order, fetching y + 1 after y
// leaves y in place, and both pointers can be used together.
const std::uint8_t* TPictureScaler::WidenedRow(const TPixelView& frame, int y)
{
    for (int slot = 0; slot < 2; ++slot)
        if (rowOf_[static_cast<std::size_t>(slot)] == y)
            return reinterpret_cast<const std::uint8_t*>(
                rows_[static_cast<std::size_t>(slot)].data());
    // Rows are asked for top to bottom: the older of the two is the lower number.
    const std::size_t slot = rowOf_[0] < rowOf_[1] ? 0 : 1;
    std::vector<std::uint32_t>& row = rows_[slot];
    // Each slot owns its vector, so resizing this one leaves a pointer into the other intact.
    row.resize(across_.Index.size());
    auto* bytes = reinterpret_cast<std::uint8_t*>(row.data());
    SelectSharpRow()(frame.Row(y), frame.Width, bytes, across_.Index.data(), across_.Weight.data(),
                     across_.To);
    rowOf_[slot] = y;
    return bytes;
}

TRect TPictureScaler::DrawSharp(const TPixelView& frame, const TPixelView& target,
                                const TPicturePlacement& at, int top, int bottom)
{
    Describe(across_, frame.Width, at.Width);
    Describe(down_, frame.Height, at.Height);
    // The screen rows that take a tap from rows [top, bottom): both taps only grow downwards.
    int first = 0, end = at.Height;
    // From 2 rows to 3 the tables are Index 0, 0, 1 and Weight 0, 128, 0. Frame rows [1, 2) skip
    // only screen row 0, because row 1 blends in frame row 1; frame rows [0, 1) drop only screen
    // row 2.
    while (first < end && down_.Index[static_cast<std::size_t>(first)] +
                                  (down_.Weight[static_cast<std::size_t>(first)] ? 1 : 0) <
                              top)
        ++first;
    while (end > first && down_.Index[static_cast<std::size_t>(end - 1)] >= bottom)
        --end;
    const TRect drawn{at.Left, at.Top + first, at.Left + at.Width, at.Top + end};
    const int bytes = frame.Format.BytesPerPixel();
    if (bytes != 4) {
        // Nearest: the source pixel that covers more of the screen pixel.
        for (int y = first; y < end; ++y) {
            const std::size_t yi = static_cast<std::size_t>(y);
            // A non-zero weight means that a next row exists, so adding the comparison's 0 or 1
            // stays inside the frame. An even split goes to the second row.
            const std::uint8_t* source = frame.Row(down_.Index[yi] + (down_.Weight[yi] >= 128));
            std::uint8_t* out = target.Row(at.Top + y) + at.Left * bytes;
            for (std::size_t x = 0; x < across_.Index.size(); ++x, out += bytes)
                std::memcpy(out, source + (across_.Index[x] + (across_.Weight[x] >= 128)) * bytes,
                            static_cast<std::size_t>(bytes));
        }
        return drawn;
    }
    // Cached rows are known by number alone, while the frame's content and the tables may have
    // changed since the last call. -1 matches no row, so both slots are filled afresh.
    rowOf_ = {-1, -1};
    const TBlendRows blend = SelectBlendRows();
    const std::size_t rowBytes = static_cast<std::size_t>(at.Width) * 4;
    for (int y = first; y < end; ++y) {
        const std::size_t yi = static_cast<std::size_t>(y);
        std::uint8_t* out = target.Row(at.Top + y) + at.Left * 4;
        // The upper row has to be fetched before the lower one to keep the rising order that
        // WidenedRow's choice of slot depends on.
        const std::uint8_t* upper = WidenedRow(frame, down_.Index[yi]);
        // Weight 0 must not ask for the next row: under the last frame row there is none.
        if (!down_.Weight[yi])
            std::memcpy(out, upper, rowBytes);
        else
            blend(upper, WidenedRow(frame, down_.Index[yi] + 1), out, at.Width, down_.Weight[yi]);
    }
    return drawn;
}
