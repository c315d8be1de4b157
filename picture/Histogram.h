// Histograms that the preview variants of the colour adjustments fill for the caller.
#pragma once

#include "lib/Containers.h"

#include <cstddef>

using AHistogram = _TK::_CVec<unsigned int, _TK::_CAl<unsigned int>>;

// Grows a histogram of fewer than 10 bins to 10 and sets every bin to 0.
inline void PrepareHistogram(AHistogram& histogram)
{
    if (histogram.size() < 10)
        histogram.Resize(10, 0u);
    for (unsigned int& bin : histogram)
        bin = 0;
}

// The bin of a scaled value v (v * scale + 0.5 already formed, not negative): its floor, never past the
// last bin, so a value a hair outside its range cannot write beyond the histogram.
inline std::size_t BinIndex(double scaledPlusHalf, std::size_t bins)
{
    const std::size_t i = static_cast<std::size_t>(scaledPlusHalf);
    return i < bins ? i : bins - 1;
}
