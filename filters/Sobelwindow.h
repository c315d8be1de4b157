// Sobel gradient, blend factor and weighted neighbour mean of a 3 x 3 window, shared by the edge-preserving
// smoothing and the noise removal, on the three channels at once (Colorlanes.h).
#pragma once

#include "filters/Colorlanes.h"

#include <cmath>

namespace sobel {

// The window centred at column 0 of three rows.
struct Window {
    ColorLanes a0, a1, a2; // row above: columns -1, 0, +1
    ColorLanes m0, m1, m2; // the row itself
    ColorLanes b0, b1, b2; // row below

    Window(const AColorRGB* above, const AColorRGB* middle, const AColorRGB* below)
        : a0(LanesOf(above[-1])), a1(LanesOf(above[0])), a2(LanesOf(above[1])), m0(LanesOf(middle[-1])),
          m1(LanesOf(middle[0])), m2(LanesOf(middle[1])), b0(LanesOf(below[-1])), b1(LanesOf(below[0])),
          b2(LanesOf(below[1]))
    {
    }

    // Sum over blue, green and red of gx^2 + gy^2: gx the right column minus the left column, gy the row
    // below minus the row above.
    double GradientSquares() const
    {
        const ColorLanes gx = (a2 + 2 * m2 + b2) - (a0 + 2 * m0 + b0);
        const ColorLanes gy = (b0 + 2 * b1 + b2) - (a0 + 2 * a1 + a2);
        return SumBGR(gx * gx + gy * gy);
    }

    // (corners + 2 x sides) / 12; the centre takes no part.
    ColorLanes NeighbourMean() const
    {
        const ColorLanes corners = a0 + a2 + b0 + b2;
        const ColorLanes sides = a1 + m0 + m2 + b1;
        return (corners + 2 * sides) / 12;
    }
};

// The blend factor from the sum of squared gradients: max(0, 1 - g / 510) in the form d = b - g / a, d / b
// when d > 0.
inline double FactorOf(double squares, double a, double b)
{
    const double g = std::sqrt(squares);
    const double d = b - g / a;
    return d > 0 ? d / b : 0;
}

// Pixel channels are whole numbers, so the sum of squared gradients is an exact integer, and the factor is
// looked up in a table filled by the very same arithmetic: bit for bit the same value, without the square
// root and the two divisions on the path of every pixel. The table covers gradients below 256, most pixels
// of a photograph; other sums (and sums that are not whole numbers) are computed.
class FactorTable {
public:
    static constexpr int kSize = 1 << 16;

    FactorTable(double a, double b) : a_(a), b_(b)
    {
        for (int n = 0; n < kSize; ++n)
            factor_[n] = FactorOf(double(n), a, b);
    }

    double operator()(double squares) const
    {
        if (squares >= 0 && squares < kSize) {
            const int i = static_cast<int>(squares);
            if (i == squares)
                return factor_[i];
        }
        return FactorOf(squares, a_, b_);
    }

    bool Matches(double a, double b) const { return a == a_ && b == b_; }

private:
    double a_, b_;
    double factor_[kSize];
};

// The table of the filters' gradient scale 255 sqrt(60) and cut-off 510 / it, built on first use.
inline const FactorTable& StandardFactors()
{
    static const FactorTable table(std::sqrt(60.0) * 255.0, 510.0 / (std::sqrt(60.0) * 255.0));
    return table;
}

// The factor for another scale and cut-off than the standard ones is computed.
inline const FactorTable* FactorsFor(double a, double b)
{
    const FactorTable& t = StandardFactors();
    return t.Matches(a, b) ? &t : nullptr;
}

inline double Factor(double squares, double a, double b, const FactorTable* table)
{
    return table ? (*table)(squares) : FactorOf(squares, a, b);
}

} // namespace sobel
