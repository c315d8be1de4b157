// Edge-preserving smoothing: each pixel is blended by up to 30 % toward the weighted mean of its eight
// neighbours, the less the stronger the Sobel gradient of its 3 x 3 neighbourhood.
#pragma once

#include "picture/Acolor.h"
#include "picture/Blockoperation.h"

class SobelSmoothing final : public TBlockOperation3<AColorRGB> {
public:
    static constexpr ABandUse kBandUse = ABandUse::Shared;
    SobelSmoothing(double a, double b) : a_(a), b_(b) {}
    ABaseColor operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next) override;

private:
    double a_; // gradient scale, 255 sqrt(60): the largest magnitude three channels can reach
    double b_; // cut-off 510 / a: the magnitude at which the blend reaches 0
};

// Smooths the source into the destination, which takes the source's size. Running out of memory raises
// std::bad_alloc.
void SobelSmooth(PMemBitmap source, PMemBitmap destination);
