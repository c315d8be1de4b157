// The picture store's gamut clip, ABaseColor(const AColorHLS&), for two or four colours at a time in
// SSE2 or AVX registers. Lane by lane these are the clip's own operations in the same order, so the bytes
// are the same. A colour whose chroma offsets all stay within the room between its lightness and the
// cube's faces needs no shrinking, and the clip then only rebuilds the channels from lightness and
// chroma; that is done in the lanes. Any other colour goes through the store's clip itself.
#pragma once

#include "picture/Acolor.h"

#include <cstdint>
#include <cstring>

#include <immintrin.h>

// Two colours at a time, one in each lane of SSE2 registers, with the scalar operations of the
// colour classes lane by lane (same operations, same order, so the same bits).
namespace ClipLanes {

inline __m128d Negate(__m128d v)
{
    return _mm_xor_pd(v, _mm_set1_pd(-0.0));
}

// AColorHLS(const AColorRGB&) of two colours.
inline void FromRGB(__m128d b, __m128d g, __m128d r, __m128d& L, __m128d& c1, __m128d& c2)
{
    using namespace ColorConstant;
    L = _mm_mul_pd(_mm_add_pd(_mm_add_pd(b, r), g), _mm_set1_pd(InvSqrt3));
    c1 = _mm_mul_pd(_mm_sub_pd(_mm_sub_pd(_mm_mul_pd(_mm_set1_pd(2.0), b), r), g), _mm_set1_pd(InvSqrt6));
    c2 = _mm_mul_pd(_mm_sub_pd(r, g), _mm_set1_pd(InvSqrt2));
}

// AColorHLS(const AColorYCrCb&) of two colours.
inline void FromYCrCb(__m128d y, __m128d cr, __m128d cb, __m128d& L, __m128d& c1, __m128d& c2)
{
    const __m128d b = _mm_add_pd(y, _mm_mul_pd(_mm_set1_pd(1.771), cb));
    const __m128d r = _mm_add_pd(y, _mm_mul_pd(_mm_set1_pd(1.4022), cr));
    const __m128d g = _mm_sub_pd(_mm_sub_pd(y, _mm_mul_pd(_mm_set1_pd(0.7145), cr)), _mm_mul_pd(_mm_set1_pd(0.3456), cb));
    FromRGB(b, g, r, L, c1, c2);
}

// ChannelByte of two values known to be numbers: below 0 gives 0, from 255 on 255, else floor(v + 0.5).
inline __m128i Bytes(__m128d v)
{
    v = _mm_min_pd(_mm_max_pd(v, _mm_setzero_pd()), _mm_set1_pd(255.0));
    return _mm_cvttpd_epi32(_mm_add_pd(v, _mm_set1_pd(0.5)));
}

} // namespace ClipLanes

// ClipColor of two colours given as lanes of lightness and chroma, into out[0] (lane 0) and out[1].
inline void ClipColor2(__m128d L, __m128d c1, __m128d c2, ABaseColor* out)
{
    using namespace ColorConstant;
    using namespace ClipLanes;
    const __m128d zero = _mm_setzero_pd(), maxL = _mm_set1_pd(MaxLightness);
    const __m128d p = _mm_mul_pd(c1, _mm_set1_pd(InvSqrt2));
    const __m128d w = _mm_mul_pd(_mm_mul_pd(c2, _mm_set1_pd(InvSqrt2)), _mm_set1_pd(Sqrt3));
    const __m128d s = _mm_sub_pd(w, p), t = _mm_sub_pd(Negate(w), p), r = _mm_mul_pd(_mm_set1_pd(2.0), p);
    const __m128d up = _mm_sub_pd(maxL, L), down = _mm_sub_pd(zero, L);
    __m128d ok = _mm_and_pd(_mm_cmpgt_pd(L, zero), _mm_cmplt_pd(L, maxL));
    ok = _mm_and_pd(ok, _mm_and_pd(_mm_cmple_pd(s, up), _mm_cmpge_pd(s, down)));
    ok = _mm_and_pd(ok, _mm_and_pd(_mm_cmple_pd(t, up), _mm_cmpge_pd(t, down)));
    ok = _mm_and_pd(ok, _mm_and_pd(_mm_cmple_pd(r, up), _mm_cmpge_pd(r, down)));
    const int quick = _mm_movemask_pd(ok);
    if (quick != 3) {
        alignas(16) double l[2], a[2], b[2];
        _mm_store_pd(l, L);
        _mm_store_pd(a, c1);
        _mm_store_pd(b, c2);
        for (int i = 0; i < 2; ++i)
            if (!(quick & (1 << i)))
                out[i] = ABaseColor(AColorHLS(l[i], a[i], b[i]));
        if (quick == 0)
            return;
    }
    const __m128d m = _mm_mul_pd(L, _mm_set1_pd(InvSqrt3));
    const __m128d u = _mm_mul_pd(c1, _mm_set1_pd(InvSqrt6));
    const __m128d v = _mm_mul_pd(c2, _mm_set1_pd(InvSqrt2));
    const __m128i blue = Bytes(_mm_add_pd(m, _mm_mul_pd(_mm_set1_pd(2.0), u)));
    const __m128i green = Bytes(_mm_add_pd(m, _mm_sub_pd(Negate(u), v)));
    const __m128i red = Bytes(_mm_add_pd(m, _mm_sub_pd(v, u)));
    const __m128i pixels = _mm_or_si128(_mm_or_si128(blue, _mm_slli_epi32(green, 8)), _mm_slli_epi32(red, 16));
    if (quick == 3) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), pixels);
    } else {
        alignas(16) std::uint32_t v2[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(v2), pixels);
        const int i = quick == 1 ? 0 : 1;
        std::memcpy(&out[i], &v2[i], 4);
    }
}

// Four colours at a time in AVX registers, for processors that have them (HasAvx()); the same
// operations lane by lane again. Callers choose the path once per run.
#define GP_TARGET_AVX __attribute__((target("avx")))

inline bool HasAvx()
{
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}

namespace ClipLanes4 {

GP_TARGET_AVX inline __m256d Negate(__m256d v)
{
    return _mm256_xor_pd(v, _mm256_set1_pd(-0.0));
}

GP_TARGET_AVX inline void FromRGB(__m256d b, __m256d g, __m256d r, __m256d& L, __m256d& c1, __m256d& c2)
{
    using namespace ColorConstant;
    L = _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(b, r), g), _mm256_set1_pd(InvSqrt3));
    c1 = _mm256_mul_pd(_mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), b), r), g),
                       _mm256_set1_pd(InvSqrt6));
    c2 = _mm256_mul_pd(_mm256_sub_pd(r, g), _mm256_set1_pd(InvSqrt2));
}

GP_TARGET_AVX inline void FromYCrCb(__m256d y, __m256d cr, __m256d cb, __m256d& L, __m256d& c1, __m256d& c2)
{
    const __m256d b = _mm256_add_pd(y, _mm256_mul_pd(_mm256_set1_pd(1.771), cb));
    const __m256d r = _mm256_add_pd(y, _mm256_mul_pd(_mm256_set1_pd(1.4022), cr));
    const __m256d g = _mm256_sub_pd(_mm256_sub_pd(y, _mm256_mul_pd(_mm256_set1_pd(0.7145), cr)),
                                    _mm256_mul_pd(_mm256_set1_pd(0.3456), cb));
    FromRGB(b, g, r, L, c1, c2);
}

GP_TARGET_AVX inline __m128i Bytes(__m256d v)
{
    v = _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
    return _mm256_cvttpd_epi32(_mm256_add_pd(v, _mm256_set1_pd(0.5)));
}

} // namespace ClipLanes4

// ClipColor of four colours given as lanes of lightness and chroma, into out[0] .. out[3].
GP_TARGET_AVX inline void ClipColor4(__m256d L, __m256d c1, __m256d c2, ABaseColor* out)
{
    using namespace ColorConstant;
    using namespace ClipLanes4;
    const __m256d zero = _mm256_setzero_pd(), maxL = _mm256_set1_pd(MaxLightness);
    const __m256d p = _mm256_mul_pd(c1, _mm256_set1_pd(InvSqrt2));
    const __m256d w = _mm256_mul_pd(_mm256_mul_pd(c2, _mm256_set1_pd(InvSqrt2)), _mm256_set1_pd(Sqrt3));
    const __m256d s = _mm256_sub_pd(w, p), t = _mm256_sub_pd(Negate(w), p);
    const __m256d r = _mm256_mul_pd(_mm256_set1_pd(2.0), p);
    const __m256d up = _mm256_sub_pd(maxL, L), down = _mm256_sub_pd(zero, L);
    __m256d ok = _mm256_and_pd(_mm256_cmp_pd(L, zero, _CMP_GT_OQ), _mm256_cmp_pd(L, maxL, _CMP_LT_OQ));
    ok = _mm256_and_pd(ok, _mm256_and_pd(_mm256_cmp_pd(s, up, _CMP_LE_OQ), _mm256_cmp_pd(s, down, _CMP_GE_OQ)));
    ok = _mm256_and_pd(ok, _mm256_and_pd(_mm256_cmp_pd(t, up, _CMP_LE_OQ), _mm256_cmp_pd(t, down, _CMP_GE_OQ)));
    ok = _mm256_and_pd(ok, _mm256_and_pd(_mm256_cmp_pd(r, up, _CMP_LE_OQ), _mm256_cmp_pd(r, down, _CMP_GE_OQ)));
    const int quick = _mm256_movemask_pd(ok);
    if (quick != 15) {
        alignas(32) double l[4], a[4], b[4];
        _mm256_store_pd(l, L);
        _mm256_store_pd(a, c1);
        _mm256_store_pd(b, c2);
        for (int i = 0; i < 4; ++i)
            if (!(quick & (1 << i)))
                out[i] = ABaseColor(AColorHLS(l[i], a[i], b[i]));
        if (quick == 0)
            return;
    }
    const __m256d m = _mm256_mul_pd(L, _mm256_set1_pd(InvSqrt3));
    const __m256d u = _mm256_mul_pd(c1, _mm256_set1_pd(InvSqrt6));
    const __m256d v = _mm256_mul_pd(c2, _mm256_set1_pd(InvSqrt2));
    const __m128i blue = Bytes(_mm256_add_pd(m, _mm256_mul_pd(_mm256_set1_pd(2.0), u)));
    const __m128i green = Bytes(_mm256_add_pd(m, _mm256_sub_pd(Negate(u), v)));
    const __m128i red = Bytes(_mm256_add_pd(m, _mm256_sub_pd(v, u)));
    const __m128i pixels = _mm_or_si128(_mm_or_si128(blue, _mm_slli_epi32(green, 8)), _mm_slli_epi32(red, 16));
    if (quick == 15) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pixels);
    } else {
        alignas(16) std::uint32_t v4[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(v4), pixels);
        for (int i = 0; i < 4; ++i)
            if (quick & (1 << i))
                std::memcpy(&out[i], &v4[i], 4);
    }
}
