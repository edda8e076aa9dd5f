#include "core/image/adler32.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zerka::image {
namespace {

constexpr uint32_t kModulus = 65521;
// The most bytes after which the sums, taken modulo kModulus, still fit in
// 32 bits (zlib's NMAX), rounded down to whole 16-byte steps.
constexpr size_t kMostBytesBetweenModulo = 5552 / 16 * 16;

void AddScalar(uint32_t& a, uint32_t& b, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        a += data[i];
        b += a;
    }
}

#if defined(__SSE2__)
// 16-byte steps, `size` a multiple of 16 and at most kMostBytesBetweenModulo:
// a grows by the bytes' sum; b by `size` times a's start, 16 times the sum of
// a's growth before each step, and each byte weighted by 16 less its place.
void AddVector(uint32_t& a, uint32_t& b, const uint8_t* data, size_t size) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i lastWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    __m128i sums = zero, sumsBefore = zero, weighted = zero;
    for (size_t i = 0; i < size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        sumsBefore = _mm_add_epi32(sumsBefore, sums);
        sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), firstWeights));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), lastWeights));
    }
    const auto total = [](__m128i v) {
        v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
        v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_cvtsi128_si32(v)));
    };
    const uint64_t grown = total(sums);
    b = static_cast<uint32_t>((b + uint64_t{size} * a + 16 * total(sumsBefore) + total(weighted)) % kModulus);
    a = static_cast<uint32_t>((a + grown) % kModulus);
}
#endif

}  // namespace

uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size) {
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (size > 0) {
        size_t step = size < kMostBytesBetweenModulo ? size : kMostBytesBetweenModulo;
#if defined(__SSE2__)
        const size_t whole = step / 16 * 16;
        AddVector(a, b, data, whole);
        data += whole;
        size -= whole;
        step -= whole;
#endif
        AddScalar(a, b, data, step);
        a %= kModulus;
        b %= kModulus;
        data += step;
        size -= step;
    }
    return b << 16 | a;
}

}  // namespace zerka::image
