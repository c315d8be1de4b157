// Edge-preserving smoothing.
#include "filters/Sobelsmoothing.h"

#include "filters/Planarrows.h"
#include "filters/Sobelwindow.h"
#include "picture/Lanes.h"

#include <cmath>

#define GP_LANES_BODY "filters/Sobelsmoothing_Lanes.inc"
#include "picture/Lanes_Levels.inc"

ABaseColor SobelSmoothing::operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next)
{
    const sobel::Window w(previous, current, next);
    const double f = sobel::FactorOf(w.GradientSquares(), a_, b_);
    if (f == 0)
        return ABaseColor(current[0]);
    const double s = 0.3 * f;
    return ABaseColor(ColorOf((1 - s) * w.m1 + s * w.NeighbourMean()));
}

void SobelSmooth(PMemBitmap source, PMemBitmap destination)
{
    const double a = std::sqrt(60.0) * 255.0;
    SobelSmoothing operation(a, 510.0 / a);
    RaiseIfStopped(ExecuteLaneRows<1>(source, destination, operation,
                                      lanes::Choose(sse2::LoadPlanes, avx2::LoadPlanes, avx512::LoadPlanes),
                                      lanes::Choose(sse2::SmoothRow, avx2::SmoothRow, avx512::SmoothRow), a,
                                      510.0 / a));
}
