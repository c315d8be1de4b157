// Precise noise removal: a pixel far in RGB distance from each of its eight neighbours and from their
// weighted mean is pulled toward a mean of those neighbours in which each counts by how little isolated it
// is itself; pixels with a close neighbour and pixels on strong outlines stay unchanged.
#pragma once

#include "filters/Blockoperation5.h"
#include "picture/Acolor.h"

class NoiseReduction final : public TBlockOperation5<AColorRGB> {
public:
    static constexpr ABandUse kBandUse = ABandUse::Shared;
    NoiseReduction(double a, double b, double t) : a_(a), b_(b), t_(t) {}
    ABaseColor operator()(const AColorRGB* row0, const AColorRGB* row1, const AColorRGB* row2,
        const AColorRGB* row3, const AColorRGB* row4) override;

private:
    double a_; // gradient scale, 255 sqrt(60)
    double b_; // cut-off 510 / a
    double t_; // isolation threshold on the reliability 1 / (1 + isolation)
};

// Cleans the source into the destination, which takes the source's size. Running out of memory raises
// std::bad_alloc.
void ReduceNoise(PMemBitmap source, PMemBitmap destination);
