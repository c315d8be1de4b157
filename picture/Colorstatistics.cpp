/*
 * Computes colour statistics from a distribution. Compute sums each distinct colour's channels and
 * channel products over the hash buckets in parallel bands and merges the band totals under a
 * mutex. It turns the totals into mean and population covariance, then takes the eigen
 * decomposition and orders it by absolute eigenvalue. ComputeColorStatistics first counts a
 * bitmap's colours into a fresh distribution.
 */
#include "picture/Colorstatistics.h"

#include "lib/Rowbands.h"

#include <cmath>
#include <mutex>

namespace {

// Buckets summed by one band at least.
constexpr int kStatisticsBandBuckets = 256;

} // namespace

ColorStatistics::ColorStatistics()
    : mean(3, 0.0), covariance(3, 3), eigenvalues(3, 0.0), eigenvectors(3, 3)
{
}

ColorStatistics::~ColorStatistics() = default;

void ColorStatistics::Compute(const ColorDistribution& distribution)
{
    // The sums accumulate directly into mean and covariance, so every result is reset first;
    // Compute may then run again on the same object.
    FillDoubles(mean.begin(), mean.end(), 0.0);
    covariance.SetZero();
    FillDoubles(eigenvalues.begin(), eigenvalues.end(), 0.0);
    eigenvectors.SetZero();

    // Every term is a whole number below 2^53 and so is every sum of them: the sums are exact in any
    // order, and the buckets are summed in bands.
    std::mutex totalMutex;
    const auto& buckets = distribution.hash.buckets;
    // Each band covers at least 256 buckets and keeps local sums, so the lock is taken once per
    // band.
    _TK::RunRowBands(static_cast<int>(buckets.size()), kStatisticsBandBuckets, [&](int b0, int b1) {
        // Three channel totals and the six products of the covariance's upper triangle.
        double sums[9] = {};
        for (int b = b0; b < b1; ++b) {
            for (const ColorDistribution::TPair& pair : buckets[static_cast<std::size_t>(b)]) {
                const double R = pair.first.red, G = pair.first.green, B = pair.first.blue;
                sums[0] += R;
                sums[1] += G;
                sums[2] += B;
                sums[3] += R * R;
                sums[4] += R * G;
                sums[5] += R * B;
                sums[6] += G * G;
                sums[7] += G * B;
                sums[8] += B * B;
            }
        }
        const std::lock_guard<std::mutex> lock(totalMutex);
        mean[0] += sums[0];
        mean[1] += sums[1];
        mean[2] += sums[2];
        covariance(0, 0) += sums[3];
        covariance(0, 1) += sums[4];
        covariance(0, 2) += sums[5];
        covariance(1, 1) += sums[6];
        covariance(1, 2) += sums[7];
        covariance(2, 2) += sums[8];
        return true;
    });

    const std::uint32_t count = distribution.hash.count;
    // With no colours the sums are zero, so the results stay zero.
    if (count != 0) {
        const double n = count;
        for (double& m : mean)
            m /= n;
        for (std::uint32_t i = 0; i < 3; ++i)
            for (std::uint32_t j = i; j < 3; ++j)
                covariance(i, j) = covariance(i, j) / n - mean[i] * mean[j];
    }
    // Only the upper triangle was computed; it is mirrored here.
    covariance(1, 0) = covariance(0, 1);
    covariance(2, 0) = covariance(0, 2);
    covariance(2, 1) = covariance(1, 2);

    SymmetricEigen(eigenvalues, eigenvectors, covariance);

    // Selection by absolute value; ties keep the earlier position.
    for (std::uint32_t i = 0; i < 2; ++i) {
        // Two passes of selection sort order three values, e.g. (1, -5, 3) becomes (-5, 1, 3) and
        // then (-5, 3, 1).
        std::uint32_t choice = i;
        for (std::uint32_t j = i + 1; j < 3; ++j)
            if (std::fabs(eigenvalues[j]) > std::fabs(eigenvalues[choice]))
                choice = j;
        if (choice != i) {
            SwapDouble(eigenvalues[i], eigenvalues[choice]);
            // The column moves with its eigenvalue.
            eigenvectors.SwapColumn(i, eigenvectors, choice);
        }
    }
}

void ComputeColorStatistics(PMemBitmap bitmap, ColorStatistics& statistics)
{
    // A local distribution, discarded once the statistics are computed.
    ColorDistribution distribution;
    ExecuteSearchOperation1(bitmap, distribution);
    statistics.Compute(distribution);
}
