// Edge-preserving smoothing.
#include "filters/Sobelsmoothing.h"

#include "filters/Sobelwindow.h"

#include <cmath>

namespace {

template <sobel::Channel ch>
inline double Blend(const AColorRGB* above, const AColorRGB* middle, const AColorRGB* below, double s,
    const sobel::SobelTables& t)
{
    const double m = sobel::NeighbourMean<ch>(above, middle, below, t);
    return (1 - s) * (middle[0].*ch) + s * m;
}

} // namespace

SobelSmoothing::SobelSmoothing(double a, double b) : a_(a), b_(b), tables_(&sobel::Tables()) {}

ABaseColor SobelSmoothing::operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next)
{
    const double f = sobel::BlendFactor(previous, current, next, a_, b_, *tables_);
    if (f == 0)
        return ABaseColor(current[0]);
    const double s = 0.3 * f;
    AColorRGB r;
    r.blue = Blend<&AColorRGB::blue>(previous, current, next, s, *tables_);
    r.green = Blend<&AColorRGB::green>(previous, current, next, s, *tables_);
    r.red = Blend<&AColorRGB::red>(previous, current, next, s, *tables_);
    return ABaseColor(r);
}

void SobelSmooth(PMemBitmap source, PMemBitmap destination)
{
    const double a = std::sqrt(60.0) * 255.0;
    SobelSmoothing operation(a, 510.0 / a);
    RaiseIfStopped(ExecuteBlockOperation3(source, destination, operation));
}
