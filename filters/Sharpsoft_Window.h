// The 3 x 3 arithmetic shared by the sharpen and soften operations, on the three channels at once
// (Colorlanes.h), summed in the fixed order that decides the rounding of ties. Internal to the Sharpsoft
// unit.
#pragma once

#include "filters/Colorlanes.h"

#include <cmath>

namespace sharpsoft {

// The window centred at column 0 of the previous, current and next rows.
struct Window {
    ColorLanes p0, p1, p2; // previous row: columns -1, 0, +1
    ColorLanes c0, c1, c2;
    ColorLanes n0, n1, n2;

    Window(const AColorRGB* p, const AColorRGB* c, const AColorRGB* n)
        : p0(LanesOf(p[-1])), p1(LanesOf(p[0])), p2(LanesOf(p[1])), c0(LanesOf(c[-1])), c1(LanesOf(c[0])),
          c2(LanesOf(c[1])), n0(LanesOf(n[-1])), n1(LanesOf(n[0])), n2(LanesOf(n[1]))
    {
    }

    // (k c - S) / divisor, S the neighbour sum with sides 2 and corners 1.
    ABaseColor Sharpen(double k, double divisor) const
    {
        ColorLanes s = -p0;
        s = s - 2 * p1;
        s = s - p2;
        s = s - 2 * c0;
        s = s + k * c1;
        s = s - 2 * c2;
        s = s - n0;
        s = s - 2 * n1;
        s = s - n2;
        return ABaseColor(ColorOf(s / divisor));
    }

    // (k c + S) / divisor.
    ABaseColor Soften(double k, double divisor) const
    {
        ColorLanes s = 2 * p1 + p0;
        s = s + p2;
        s = s + 2 * c0;
        s = s + k * c1;
        s = s + 2 * c2;
        s = s + n0;
        s = s + 2 * n1;
        s = s + n2;
        return ABaseColor(ColorOf(s / divisor));
    }

    // Centre weight from the Sobel differences (left column minus right column, row above minus row
    // below): 255 (0.005 max(200 - g, 0))^2, at least the floor.
    double EdgeWeight(double floor) const
    {
        ColorLanes h = p0 - p2;
        h = h + 2 * c0;
        h = h - 2 * c2;
        h = h + n0;
        h = h - n2;
        ColorLanes v = 2 * p1 + p0;
        v = v + p2;
        v = v - n0;
        v = v - 2 * n1;
        v = v - n2;
        const ColorLanes hh = h * h, vv = v * v;
        const double g = std::sqrt((hh.red() + hh.green() + hh.blue()) + (vv.red() + vv.green() + vv.blue()));
        const double t = 200 - g > 0 ? 200 - g : 0;
        const double u = 0.005 * t;
        const double w = 255 * (u * u);
        return w <= floor ? floor : w;
    }
};

} // namespace sharpsoft
