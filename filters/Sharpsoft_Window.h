// The 3 x 3 arithmetic shared by the sharpen and soften operations, for one channel at a time, summed in
// the fixed order that decides the rounding of ties. Internal to the Sharpsoft unit.
#pragma once

#include "picture/Acolor.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace sharpsoft {

using Channel = double AColorRGB::*;

// (k c - S) / divisor, S the neighbour sum with sides 2 and corners 1.
template <Channel ch>
inline double SharpChannel(const AColorRGB* p, const AColorRGB* c, const AColorRGB* n, double k, double divisor)
{
    double s = -(p[-1].*ch);
    s = s - 2 * (p[0].*ch);
    s = s - p[1].*ch;
    s = s - 2 * (c[-1].*ch);
    s = s + k * (c[0].*ch);
    s = s - 2 * (c[1].*ch);
    s = s - n[-1].*ch;
    s = s - 2 * (n[0].*ch);
    s = s - n[1].*ch;
    return s / divisor;
}

// (k c + S) / divisor.
template <Channel ch>
inline double SoftChannel(const AColorRGB* p, const AColorRGB* c, const AColorRGB* n, double k, double divisor)
{
    double s = 2 * (p[0].*ch) + p[-1].*ch;
    s = s + p[1].*ch;
    s = s + 2 * (c[-1].*ch);
    s = s + k * (c[0].*ch);
    s = s + 2 * (c[1].*ch);
    s = s + n[-1].*ch;
    s = s + 2 * (n[0].*ch);
    s = s + n[1].*ch;
    return s / divisor;
}

inline ABaseColor Sharpen(const AColorRGB* p, const AColorRGB* c, const AColorRGB* n, double k, double divisor)
{
    AColorRGB r;
    r.blue = SharpChannel<&AColorRGB::blue>(p, c, n, k, divisor);
    r.green = SharpChannel<&AColorRGB::green>(p, c, n, k, divisor);
    r.red = SharpChannel<&AColorRGB::red>(p, c, n, k, divisor);
    return ABaseColor(r);
}

inline ABaseColor Soften(const AColorRGB* p, const AColorRGB* c, const AColorRGB* n, double k, double divisor)
{
    AColorRGB r;
    r.blue = SoftChannel<&AColorRGB::blue>(p, c, n, k, divisor);
    r.green = SoftChannel<&AColorRGB::green>(p, c, n, k, divisor);
    r.red = SoftChannel<&AColorRGB::red>(p, c, n, k, divisor);
    return ABaseColor(r);
}

// Squared Sobel differences of one channel: left column minus right column, row above minus row below.
template <Channel ch>
inline double EdgeSquares(const AColorRGB* p, const AColorRGB* c, const AColorRGB* n, double& vertical)
{
    double h = p[-1].*ch - p[1].*ch;
    h = h + 2 * (c[-1].*ch);
    h = h - 2 * (c[1].*ch);
    h = h + n[-1].*ch;
    h = h - n[1].*ch;
    double v = 2 * (p[0].*ch) + p[-1].*ch;
    v = v + p[1].*ch;
    v = v - n[-1].*ch;
    v = v - 2 * (n[0].*ch);
    v = v - n[1].*ch;
    vertical = v * v;
    return h * h;
}

// Centre weight from the sum of the squared differences: 255 (0.005 max(200 - g, 0))^2.
inline double WeightOf(double squares)
{
    const double g = std::sqrt(squares);
    const double t = 200 - g > 0 ? 200 - g : 0;
    const double u = 0.005 * t;
    return 255 * (u * u);
}

// The differences of whole-numbered channels are whole numbers, so the weight depends on an exact integer
// and is looked up in a table filled by the same arithmetic: the same value without a square root per
// pixel. The weight falls as the sum grows, and the table ends where it reaches the lower floor (18); any
// larger sum gets the floor.
struct WeightTable {
    static constexpr double kLowestFloor = 18;
    std::vector<double> weight;
};

inline const WeightTable& Weights()
{
    static const WeightTable table = [] {
        WeightTable t;
        for (int n = 0;; ++n) {
            const double w = WeightOf(double(n));
            if (w <= WeightTable::kLowestFloor)
                break;
            t.weight.push_back(w);
        }
        return t;
    }();
    return table;
}

// The centre weight of the window, at least the floor (18 or more).
inline double EdgeWeight(const AColorRGB* p, const AColorRGB* c, const AColorRGB* n, double floor, const WeightTable& table)
{
    double vr, vg, vb;
    const double hr = EdgeSquares<&AColorRGB::red>(p, c, n, vr);
    const double hg = EdgeSquares<&AColorRGB::green>(p, c, n, vg);
    const double hb = EdgeSquares<&AColorRGB::blue>(p, c, n, vb);
    const double squares = (hr + hg + hb) + (vr + vg + vb);
    double w;
    if (squares >= 0 && squares < double(table.weight.size()) && static_cast<double>(static_cast<int>(squares)) == squares)
        w = table.weight[static_cast<std::size_t>(squares)];
    else if (squares >= double(table.weight.size()) && floor >= WeightTable::kLowestFloor)
        w = floor;
    else
        w = WeightOf(squares);
    return w <= floor ? floor : w;
}

} // namespace sharpsoft
