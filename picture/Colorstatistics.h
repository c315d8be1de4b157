// Statistics of a picture's distinct colours: mean, population covariance and principal axes, each
// colour counted once however many pixels carry it. Vectors and matrices run red, green, blue.
#pragma once

#include "lib/Matrix.h"
#include "picture/Colordistribution.h"

using RMatrix = _TK::ABaseMatrix<double>;

class ColorStatistics : public ColorDistribution {
public:
    // Three zeros in mean and eigenvalues, 3 x 3 zeros in covariance and eigenvectors.
    ColorStatistics();
    ~ColorStatistics() override;

    // Replaces all four results from a filled distribution. An empty distribution gives zero statistics
    // (and the identity as axes) instead of a division by zero.
    void Compute(const ColorDistribution& distribution);

    _TK::_CVec<double, _TK::_CAl<double>> mean;
    RMatrix covariance;
    // Ordered by absolute value, largest first; column k of eigenvectors belongs to element k.
    _TK::_CVec<double, _TK::_CAl<double>> eigenvalues;
    RMatrix eigenvectors;
};

// Counts the bitmap's colours into a distribution of its own and computes the statistics from it.
// A count stopped for want of memory raises std::bad_alloc.
void ComputeColorStatistics(PMemBitmap bitmap, ColorStatistics& statistics);
