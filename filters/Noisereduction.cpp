// Precise noise removal.
#include "filters/Noisereduction.h"

#include "filters/Sobelwindow.h"

#include <cmath>

namespace {

inline double Distance(const AColorRGB& u, const AColorRGB& v)
{
    const double db = u.blue - v.blue;
    const double dg = u.green - v.green;
    const double dr = u.red - v.red;
    return db * db + dg * dg + dr * dr;
}

// Reliability 1 / (1 + iso) of the element middle[0]: iso is the root of the smallest squared distance to
// its eight neighbours and to their weighted mean.
inline double Reliability(const AColorRGB* above, const AColorRGB* middle, const AColorRGB* below,
    const sobel::SobelTables& tables)
{
    const AColorRGB& u = middle[0];
    double least = 1e8;
    auto take = [&least](double v) {
        if (v < least)
            least = v;
    };
    take(Distance(u, above[-1]));
    take(Distance(u, above[0]));
    take(Distance(u, above[1]));
    take(Distance(u, middle[-1]));
    take(Distance(u, middle[1]));
    take(Distance(u, below[-1]));
    take(Distance(u, below[0]));
    take(Distance(u, below[1]));
    AColorRGB mean;
    mean.blue = sobel::NeighbourMean<&AColorRGB::blue>(above, middle, below, tables);
    mean.green = sobel::NeighbourMean<&AColorRGB::green>(above, middle, below, tables);
    mean.red = sobel::NeighbourMean<&AColorRGB::red>(above, middle, below, tables);
    take(Distance(u, mean));
    return 1 / (1 + std::sqrt(least));
}

} // namespace

NoiseReduction::NoiseReduction(double a, double b, double t) : a_(a), b_(b), t_(t), tables_(&sobel::Tables()) {}

ABaseColor NoiseReduction::operator()(const AColorRGB* row0, const AColorRGB* row1, const AColorRGB* row2,
    const AColorRGB* row3, const AColorRGB* row4)
{
    const AColorRGB& p = row2[0];
    const double r = Reliability(row1, row2, row3, *tables_);
    if (!(r < t_))
        return ABaseColor(p);
    const double f1 = (t_ - r) / t_;
    const double f2 = sobel::BlendFactor(row1, row2, row3, a_, b_, *tables_);
    if (f2 == 0)
        return ABaseColor(p);

    // Neighbours in the order (-1,-1), (-1,0), (-1,1), (0,-1), (0,1), (1,-1), (1,0), (1,1); sides weigh 2.
    const double w0 = 1 * Reliability(row0 - 1, row1 - 1, row2 - 1, *tables_);
    const double w1 = 2 * Reliability(row0, row1, row2, *tables_);
    const double w2 = 1 * Reliability(row0 + 1, row1 + 1, row2 + 1, *tables_);
    const double w3 = 2 * Reliability(row1 - 1, row2 - 1, row3 - 1, *tables_);
    const double w4 = 2 * Reliability(row1 + 1, row2 + 1, row3 + 1, *tables_);
    const double w5 = 1 * Reliability(row2 - 1, row3 - 1, row4 - 1, *tables_);
    const double w6 = 2 * Reliability(row2, row3, row4, *tables_);
    const double w7 = 1 * Reliability(row2 + 1, row3 + 1, row4 + 1, *tables_);
    const double weights = w0 + w1 + w2 + w3 + w4 + w5 + w6 + w7;
    const double f = f1 * f2;

    auto blend = [&](double AColorRGB::*ch) {
        const double sum = w0 * (row1[-1].*ch) + w1 * (row1[0].*ch) + w2 * (row1[1].*ch) + w3 * (row2[-1].*ch)
            + w4 * (row2[1].*ch) + w5 * (row3[-1].*ch) + w6 * (row3[0].*ch) + w7 * (row3[1].*ch);
        const double m = sum / weights;
        return (1 - f) * (p.*ch) + f * m;
    };
    AColorRGB result;
    result.blue = blend(&AColorRGB::blue);
    result.green = blend(&AColorRGB::green);
    result.red = blend(&AColorRGB::red);
    return ABaseColor(result);
}

void ReduceNoise(PMemBitmap source, PMemBitmap destination)
{
    const double a = std::sqrt(60.0) * 255.0;
    NoiseReduction operation(a, 510.0 / a, 0.2);
    RaiseIfStopped(ExecuteBlockOperation5(source, destination, operation));
}
