// Edge-preserving smoothing.
#include "filters/Sobelsmoothing.h"

#include "filters/Sobelwindow.h"

#include <cmath>

ABaseColor SobelSmoothing::operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next)
{
    const sobel::Window w(previous, current, next);
    const double f = sobel::FactorOf(w.GradientSquares(), a_, b_);
    if (f == 0)
        return ABaseColor(current[0]);
    const double s = 0.3 * f;
    return ABaseColor(ColorOf((1 - s) * w.m1 + s * w.NeighbourMean()));
}

[[gnu::flatten]] void SobelSmooth(PMemBitmap source, PMemBitmap destination)
{
    const double a = std::sqrt(60.0) * 255.0;
    SobelSmoothing operation(a, 510.0 / a);
    RaiseIfStopped(ExecuteBlockOperation3(source, destination, operation));
}
