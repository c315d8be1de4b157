// The picture store's gamut clip with a quick way for the common case. A colour whose chroma offsets all
// stay within the room between its lightness and the cube's faces needs no shrinking: the clip then
// only rebuilds the channels from lightness and chroma, which is done here with the same operations in
// the same order, without the three divisions that measure the room. Any other colour goes through
// ABaseColor(const AColorHLS&) itself, so the result is always that constructor's, byte for byte.
#pragma once

#include "picture/Acolor.h"

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

inline ABaseColor ClipColor(const AColorHLS& hls)
{
    using namespace ColorConstant;
    const double L = hls.lightness, c1 = hls.chroma1, c2 = hls.chroma2;
    if (!(L > 0) || !(L < MaxLightness))
        return ABaseColor(hls);
    const double p = c1 * InvSqrt2;
    const double w = c2 * InvSqrt2 * Sqrt3;
    const double s = w - p, t = -w - p, r = 2 * p;
    const double up = MaxLightness - L, down = 0 - L;
    // A share of the room above 1 needs an offset beyond the room (division rounds monotonically).
    if (!(s <= up && s >= down && t <= up && t >= down && r <= up && r >= down))
        return ABaseColor(hls);
    const double m = L * InvSqrt3;
    const double u = c1 * InvSqrt6;
    const double v = c2 * InvSqrt2;
    ABaseColor result;
    result.blue = ColorDetail::ChannelByte(m + 2 * u);
    result.green = ColorDetail::ChannelByte(m + (-u - v));
    result.red = ColorDetail::ChannelByte(m + (v - u));
    result.spare = 0;
    return result;
}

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
