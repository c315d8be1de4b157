// Precise noise removal.
#include "filters/Noisereduction.h"

#include "filters/Planarrows.h"
#include "filters/Sobelwindow.h"
#include "picture/Lanes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#define GP_LANES_BODY "filters/Noisereduction_Lanes.inc"
#include "picture/Lanes_Levels.inc"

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

namespace {

// The reliability rows of the frame's rows 1, 2 and 3, each worked out once: a row's reliability depends
// on the three source rows around it, so it is kept under their indices while the window slides.
class AReliabilityRows {
public:
    using ARowFn = void (*)(const APlanarRow*, double*, int);

    AReliabilityRows(int width, ARowFn row) : width_(width), row_(row)
    {
        for (ASlot& s : slots_)
            s.values.assign(static_cast<std::size_t>(width) + 2 + kPlanarSlack, 0.0);
    }

    // The reliability of frame row i (1 to 3) at column 0; rows and indices as the frame gives them.
    const double* Get(const APlanarRow* rows, const int* indices, int i)
    {
        const int key[3] = {indices[i - 1], indices[i], indices[i + 1]};
        for (ASlot& s : slots_)
            if (s.Holds(key))
                return s.values.data() + 1;
        for (ASlot& s : slots_) {
            bool wanted = false;
            for (int k = 1; k <= 3; ++k) {
                const int other[3] = {indices[k - 1], indices[k], indices[k + 1]};
                wanted = wanted || s.Holds(other);
            }
            if (wanted)
                continue;
            row_(rows + i - 1, s.values.data() + 1, width_);
            std::copy(key, key + 3, s.key);
            return s.values.data() + 1;
        }
        return nullptr; // not reached: four slots, three rows wanted
    }

private:
    struct ASlot {
        int key[3] = {-1, -1, -1};
        std::vector<double> values;
        bool Holds(const int* k) const { return key[0] == k[0] && key[1] == k[1] && key[2] == k[2]; }
    };
    int width_;
    ARowFn row_;
    ASlot slots_[4];
};

} // namespace

void ReduceNoise(PMemBitmap source, PMemBitmap destination)
{
    const double a = std::sqrt(60.0) * 255.0;
    const double b = 510.0 / a, t = 0.2;
    NoiseReduction operation(a, b, t);
    const auto noiseRow = lanes::Choose(sse2::NoiseRow, avx2::NoiseRow, avx512::NoiseRow);
    const auto reliabilityRow = lanes::Choose(sse2::ReliabilityRow, avx2::ReliabilityRow, avx512::ReliabilityRow);
    const int width = source->Width();
    // Each band keeps the reliability rows of its own window.
    RaiseIfStopped(ExecutePlanarRows<2>(source, destination, operation,
                                        lanes::Choose(sse2::LoadPlanes, avx2::LoadPlanes, avx512::LoadPlanes), [&] {
        return [&, reliability = AReliabilityRows(width, reliabilityRow)](
                   const APlanarRow* rows, const int* indices, ABaseColor* out, int w) mutable {
            const double* above = reliability.Get(rows, indices, 1);
            const double* middle = reliability.Get(rows, indices, 2);
            const double* below = reliability.Get(rows, indices, 3);
            noiseRow(rows, above, middle, below, out, w, a, b, t);
        };
    }));
}
