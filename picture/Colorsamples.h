// Palette samples for the reduction to 256 colours: up to n of a picture's own colours, spread over the
// RGB cube but favouring frequent ones, each with a radius inside which the colour search takes it at
// once. The spheres of the radii do not overlap.
#pragma once

#include "lib/Containers.h"
#include "picture/Acolor.h"

#include <cstdint>

struct TColorSample {
    ABaseColor color;
    std::uint32_t count; // pixels of that colour
    // Largest double in a fresh candidate; during the selection a bound on the candidate's squared
    // distance to the nearest sample; afterwards the sample's safe radius (then squared by the search).
    double radius;
};

using TLSamples = _TK::_CLi<TColorSample, _TK::_CAl<TColorSample>>;
using TVSamples = _TK::_CVec<TColorSample, _TK::_CAl<TColorSample>>;

// Chooses min(n, candidates) samples from the candidates (sorted by count, largest first) and appends
// them to samples (empty on entry) with their radii, sorted by count; the candidate list ends empty.
// n = 0, or no candidate at all, changes nothing.
void SelectColorSamples(TLSamples& candidates, unsigned n, TVSamples& samples);
// The same choice over candidates held in an array in list order (emptied the same way).
void SelectColorSamples(TVSamples& candidates, unsigned n, TVSamples& samples);

// Orders an array by count, largest first, exactly as the library list sort orders the same entries in a
// list (equal counts included).
void SortSampleArrayByCount(TVSamples& samples);

// Sorts [first, last) by count, largest first: insertion below 8 elements, else a quicksort around the
// middle element (equal counts end in the order this leaves them).
void SortSamplesByCount(TColorSample* first, TColorSample* last);

// Squared distance of two colours over blue, green and red (spare takes no part); an exact integer.
inline double SampleDistance2(const ABaseColor& a, const ABaseColor& b)
{
    const double db = double(a.blue) - double(b.blue);
    const double dg = double(a.green) - double(b.green);
    const double dr = double(a.red) - double(b.red);
    return db * db + dg * dg + dr * dr;
}
