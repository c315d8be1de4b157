#include "picture/Colorstatistics.h"

#include <cmath>

ColorStatistics::ColorStatistics()
    : mean(3, 0.0), covariance(3, 3), eigenvalues(3, 0.0), eigenvectors(3, 3)
{
}

ColorStatistics::~ColorStatistics() = default;

void ColorStatistics::Compute(const ColorDistribution& distribution)
{
    FillDoubles(mean.begin(), mean.end(), 0.0);
    covariance.SetZero();
    FillDoubles(eigenvalues.begin(), eigenvalues.end(), 0.0);
    eigenvectors.SetZero();

    for (const ColorDistribution::TBucket& bucket : distribution.hash.buckets) {
        for (const ColorDistribution::TPair& pair : bucket) {
            const double R = pair.first.red, G = pair.first.green, B = pair.first.blue;
            mean[0] += R;
            mean[1] += G;
            mean[2] += B;
            covariance(0, 0) += R * R;
            covariance(0, 1) += R * G;
            covariance(0, 2) += R * B;
            covariance(1, 1) += G * G;
            covariance(1, 2) += G * B;
            covariance(2, 2) += B * B;
        }
    }

    const std::uint32_t count = distribution.hash.count;
    if (count != 0) {
        const double n = count;
        for (double& m : mean)
            m /= n;
        for (std::uint32_t i = 0; i < 3; ++i)
            for (std::uint32_t j = i; j < 3; ++j)
                covariance(i, j) = covariance(i, j) / n - mean[i] * mean[j];
    }
    covariance(1, 0) = covariance(0, 1);
    covariance(2, 0) = covariance(0, 2);
    covariance(2, 1) = covariance(1, 2);

    SymmetricEigen(eigenvalues, eigenvectors, covariance);

    // Selection by absolute value; ties keep the earlier position.
    for (std::uint32_t i = 0; i < 2; ++i) {
        std::uint32_t choice = i;
        for (std::uint32_t j = i + 1; j < 3; ++j)
            if (std::fabs(eigenvalues[j]) > std::fabs(eigenvalues[choice]))
                choice = j;
        if (choice != i) {
            SwapDouble(eigenvalues[i], eigenvalues[choice]);
            eigenvectors.SwapColumn(i, eigenvectors, choice);
        }
    }
}

void ComputeColorStatistics(PMemBitmap bitmap, ColorStatistics& statistics)
{
    ColorDistribution distribution;
    ExecuteSearchOperation1(bitmap, distribution);
    statistics.Compute(distribution);
}
