#include "picture/Grayconvert.h"

#include "picture/Blockrows.h"

#include <emmintrin.h>
#include <cstdint>
#include <cstring>

void ConvertToGray256(PMemBitmap source, PMemBitmap destination)
{
    // The operation on the pixel itself, which computes the level without extended precision.
    ConvertGray256Pixel operation;
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, operation));
}

void ConvertGray2::Row(AColorGray* current, AColorGray* next, ABaseColor* out, unsigned width)
{
    double j = jitter;
    double v = current[0].gray;
    for (std::ptrdiff_t x = 0; x < std::ptrdiff_t(width); ++x) {
        j = Pi * j;
        j = j - static_cast<double>(static_cast<long long>(j));
        const double threshold = 80 * j + 91.22;
        // White or black through a compare mask, since the choice is unpredictable: v - 0 is v for every
        // v, and the mask is false for a NaN as the comparison is.
        const __m128d white = _mm_cmpge_sd(_mm_set_sd(v), _mm_set_sd(threshold));
        double e = v - _mm_cvtsd_f64(_mm_and_pd(white, _mm_set_sd(255.0)));
        e = e / 16;
        v = current[x + 1].gray + 7 * e;
        next[x - 1].gray += 3 * e;
        next[x].gray += 5 * e;
        next[x + 1].gray += e;
        // Blue, green and red all 255 or all 0; spare 0.
        const std::uint32_t pixel = (0u - std::uint32_t(_mm_movemask_pd(white) & 1)) & 0x00FFFFFFu;
        std::memcpy(out + x, &pixel, sizeof pixel);
    }
    jitter = j;
}

void ConvertToGray2(PMemBitmap source, PMemBitmap destination)
{
    ConvertGray2 operation;
    RaiseIfStopped(ExecuteBlockRows3<AColorGray>(source, destination, operation));
}
