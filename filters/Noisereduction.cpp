// Precise noise removal.
#include "filters/Noisereduction.h"

#include "filters/Sobelwindow.h"

#include <cmath>

namespace {

// Squared RGB distance of two colours.
inline double Distance(const ColorLanes& u, const ColorLanes& v)
{
    const ColorLanes d = u - v;
    return SumBGR(d * d);
}

// Reliability 1 / (1 + iso) of the element middle[0]: iso is the root of the smallest squared distance to
// its eight neighbours and to their weighted mean.
inline double Reliability(const AColorRGB* above, const AColorRGB* middle, const AColorRGB* below)
{
    const sobel::Window w(above, middle, below);
    double least = 1e8;
    for (const ColorLanes* n : {&w.a0, &w.a1, &w.a2, &w.m0, &w.m2, &w.b0, &w.b1, &w.b2}) {
        const double d = Distance(w.m1, *n);
        if (d < least)
            least = d;
    }
    const double d = Distance(w.m1, w.NeighbourMean());
    if (d < least)
        least = d;
    return 1 / (1 + std::sqrt(least));
}

} // namespace

ABaseColor NoiseReduction::operator()(const AColorRGB* row0, const AColorRGB* row1, const AColorRGB* row2,
    const AColorRGB* row3, const AColorRGB* row4)
{
    const AColorRGB& p = row2[0];
    const double r = Reliability(row1, row2, row3);
    if (!(r < t_))
        return ABaseColor(p);
    const double f1 = (t_ - r) / t_;
    const double f2 = sobel::FactorOf(sobel::Window(row1, row2, row3).GradientSquares(), a_, b_);
    if (f2 == 0)
        return ABaseColor(p);

    // Neighbours in the order (-1,-1), (-1,0), (-1,1), (0,-1), (0,1), (1,-1), (1,0), (1,1); sides weigh 2.
    const double w0 = 1 * Reliability(row0 - 1, row1 - 1, row2 - 1);
    const double w1 = 2 * Reliability(row0, row1, row2);
    const double w2 = 1 * Reliability(row0 + 1, row1 + 1, row2 + 1);
    const double w3 = 2 * Reliability(row1 - 1, row2 - 1, row3 - 1);
    const double w4 = 2 * Reliability(row1 + 1, row2 + 1, row3 + 1);
    const double w5 = 1 * Reliability(row2 - 1, row3 - 1, row4 - 1);
    const double w6 = 2 * Reliability(row2, row3, row4);
    const double w7 = 1 * Reliability(row2 + 1, row3 + 1, row4 + 1);
    const double weights = w0 + w1 + w2 + w3 + w4 + w5 + w6 + w7;
    const ColorLanes sum = w0 * LanesOf(row1[-1]) + w1 * LanesOf(row1[0]) + w2 * LanesOf(row1[1])
        + w3 * LanesOf(row2[-1]) + w4 * LanesOf(row2[1]) + w5 * LanesOf(row3[-1]) + w6 * LanesOf(row3[0])
        + w7 * LanesOf(row3[1]);
    const double f = f1 * f2;
    return ABaseColor(ColorOf((1 - f) * LanesOf(p) + f * (sum / weights)));
}

[[gnu::flatten]] void ReduceNoise(PMemBitmap source, PMemBitmap destination)
{
    const double a = std::sqrt(60.0) * 255.0;
    NoiseReduction operation(a, 510.0 / a, 0.2);
    RaiseIfStopped(ExecuteBlockOperation5(source, destination, operation));
}
