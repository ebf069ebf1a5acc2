// AVX-512 loops (F, BW, VL), compiled for AVX-512 function by function and chosen at run time.
// Their gain over AVX2 is the masked store: a keyed copy writes only the opaque pixels and
// never reads the destination.

#include "pixels/PixelLoops.h"

#if defined(__x86_64__)

#include <immintrin.h>

#define VOLANTIS_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

namespace {

VOLANTIS_AVX512 void SpanKeyed32(std::uint8_t* dest, const std::uint8_t* source, int count,
                                 const TPixelOp& op)
{
    const __m512i mask = _mm512_set1_epi32(static_cast<int>(op.Layout.ColourMask));
    const __m512i key = _mm512_set1_epi32(static_cast<int>(op.Key));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i s = _mm512_loadu_si512(source + i * 4);
        _mm512_mask_storeu_epi32(
            dest + i * 4, _mm512_mask_cmpneq_epi32_mask(~0, _mm512_and_si512(s, mask), key), s);
    }
    if (i < count) {
        const __mmask16 tail = static_cast<__mmask16>((1u << (count - i)) - 1);
        const __m512i s = _mm512_maskz_loadu_epi32(tail, source + i * 4);
        _mm512_mask_storeu_epi32(
            dest + i * 4, _mm512_mask_cmpneq_epi32_mask(tail, _mm512_and_si512(s, mask), key), s);
    }
}

VOLANTIS_AVX512 void SpanKeyed16(std::uint8_t* dest, const std::uint8_t* source, int count,
                                 const TPixelOp& op)
{
    const __m512i mask = _mm512_set1_epi16(static_cast<short>(op.Layout.ColourMask));
    const __m512i key = _mm512_set1_epi16(static_cast<short>(op.Key));
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m512i s = _mm512_loadu_si512(source + i * 2);
        _mm512_mask_storeu_epi16(
            dest + i * 2, _mm512_mask_cmpneq_epi16_mask(~0u, _mm512_and_si512(s, mask), key), s);
    }
    if (i < count) {
        const __mmask32 tail = static_cast<__mmask32>((std::uint64_t{1} << (count - i)) - 1);
        const __m512i s = _mm512_maskz_loadu_epi16(tail, source + i * 2);
        _mm512_mask_storeu_epi16(
            dest + i * 2, _mm512_mask_cmpneq_epi16_mask(tail, _mm512_and_si512(s, mask), key), s);
    }
}

// Whole cache lines per store once the destination is aligned; masked stores for both ends.
VOLANTIS_AVX512 void BlockCopy(std::uint8_t* dest, const std::uint8_t* source, std::size_t bytes)
{
    if (bytes <= 64) {
        const __mmask64 m = bytes == 64 ? ~__mmask64{0} : (__mmask64{1} << bytes) - 1;
        _mm512_mask_storeu_epi8(dest, m, _mm512_maskz_loadu_epi8(m, source));
        return;
    }
    // Head: the first vector unaligned, then continue from the next 64-byte boundary.
    _mm512_storeu_si512(dest, _mm512_loadu_si512(source));
    const std::size_t skip = 64 - (reinterpret_cast<std::uintptr_t>(dest) & 63);
    std::size_t i = skip;
    for (; i + 256 <= bytes; i += 256) {
        const __m512i a = _mm512_loadu_si512(source + i);
        const __m512i b = _mm512_loadu_si512(source + i + 64);
        const __m512i c = _mm512_loadu_si512(source + i + 128);
        const __m512i d = _mm512_loadu_si512(source + i + 192);
        _mm512_store_si512(dest + i, a);
        _mm512_store_si512(dest + i + 64, b);
        _mm512_store_si512(dest + i + 128, c);
        _mm512_store_si512(dest + i + 192, d);
    }
    for (; i + 64 <= bytes; i += 64)
        _mm512_store_si512(dest + i, _mm512_loadu_si512(source + i));
    // Tail: the last vector ends exactly at the end (it may overlap what was copied).
    if (i < bytes)
        _mm512_storeu_si512(dest + bytes - 64, _mm512_loadu_si512(source + bytes - 64));
}

} // namespace

TSpanRow SelectSpanRowAvx512(const TPixelOp& op)
{
    if (op.Blend || !op.Keyed)
        return nullptr;
    if (op.Layout.Bytes == 4)
        return SpanKeyed32;
    if (op.Layout.Bytes == 2)
        return SpanKeyed16;
    return nullptr;
}

TAffineRow SelectAffineRowAvx512(const TPixelOp&)
{
    return nullptr;
}

TBlockCopy SelectBlockCopyAvx512()
{
    return BlockCopy;
}

#else

TSpanRow SelectSpanRowAvx512(const TPixelOp&)
{
    return nullptr;
}
TAffineRow SelectAffineRowAvx512(const TPixelOp&)
{
    return nullptr;
}
TBlockCopy SelectBlockCopyAvx512()
{
    return nullptr;
}

#endif
