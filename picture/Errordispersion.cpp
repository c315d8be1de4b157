#include "picture/Errordispersion.h"

#include <algorithm>
#include <cmath>
#include <limits>

ErrorDispersion::ErrorDispersion(ColorDistribution& distribution, unsigned n)
{
    // The candidates go through an array: the same order and the same choice as through the list.
    TVSamples candidates;
    SortedSampleCandidates(distribution.hash, candidates);
    distribution.hash.Clear();
    SelectColorSamples(candidates, n, samples);
    for (TColorSample& s : samples)
        s.radius = s.radius * s.radius;
    Prepare();
}

void ErrorDispersion::Prepare()
{
    const std::size_t k = samples.size();
    blue_.Resize(k);
    green_.Resize(k);
    red_.Resize(k);
    radius2_.Resize(k);
    for (std::size_t i = 0; i < k; ++i) {
        blue_[i] = samples[i].color.blue;
        green_[i] = samples[i].color.green;
        red_[i] = samples[i].color.red;
        radius2_[i] = samples[i].radius;
    }
    const std::size_t cells = std::size_t(GridCells) * GridCells * GridCells;
    cellStart_.Resize(cells, 0);
    cellLength_.Resize(cells, kUnbuilt);
    pool_.Resize(0);
    // Lists are built on first use during the pass; room up front so that they rarely need to grow.
    pool_.Insert(pool_.end(), std::size_t(1) << 20, 0);
    pool_.Resize(0);
}

std::size_t ErrorDispersion::ScanAll(const AColorRGB& value) const
{
    const std::size_t k = samples.size();
    std::size_t best = 0;
    double bestD2 = 0;
    for (std::size_t i = 0; i < k; ++i) {
        const double db = value.blue - blue_[i], dg = value.green - green_[i], dr = value.red - red_[i];
        const double d2 = db * db + dg * dg + dr * dr;
        if (d2 < radius2_[i])
            return i;
        if (i == 0 || d2 < bestD2) {
            best = i;
            bestD2 = d2;
        }
    }
    return best;
}

void ErrorDispersion::BuildCell(std::size_t cell, int blue, int green, int red)
{
    // The cell is the box [low, low + step] per channel. A sample is listed when its sphere reaches into
    // the box (it may hold a value there) or when it may be the nearest: its least distance to the box
    // is not above the least greatest distance of any sample. The slack only adds samples, so rounding
    // in these bounds can never leave out one the rule would choose.
    const double low[3] = {double(GridLow + blue * GridStep), double(GridLow + green * GridStep),
                           double(GridLow + red * GridStep)};
    const std::size_t k = samples.size();
    auto span = [&](double c, double lo, double& near, double& far) {
        const double hi = lo + GridStep;
        const double n = c < lo ? lo - c : c > hi ? c - hi : 0.0;
        const double f = std::max(std::fabs(c - lo), std::fabs(c - hi));
        near += n * n;
        far += f * f;
    };
    double minFar = std::numeric_limits<double>::max();
    // First pass: the least greatest distance.
    for (std::size_t i = 0; i < k; ++i) {
        double near = 0, far = 0;
        span(blue_[i], low[0], near, far);
        span(green_[i], low[1], near, far);
        span(red_[i], low[2], near, far);
        minFar = std::min(minFar, far);
    }
    const double nearestBound = minFar * (1 + 1e-9) + 1e-6;
    cellStart_[cell] = std::uint32_t(pool_.size());
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < k; ++i) {
        double near = 0, far = 0;
        span(blue_[i], low[0], near, far);
        span(green_[i], low[1], near, far);
        span(red_[i], low[2], near, far);
        if (near <= nearestBound || near < radius2_[i] * (1 + 1e-9) + 1e-6) {
            pool_.push_back(std::uint16_t(i));
            ++length;
        }
    }
    cellLength_[cell] = length;
}

void SortedSampleCandidates(ColorDistribution::THash& hash, TVSamples& candidates)
{
    candidates.Resize(0);
    std::size_t total = 0;
    for (const ColorDistribution::TBucket& bucket : hash.buckets)
        total += bucket.size();
    candidates.Resize(total);
    std::size_t i = 0;
    for (const ColorDistribution::TBucket& bucket : hash.buckets)
        for (const ColorDistribution::TPair& pair : bucket)
            candidates[i++] = TColorSample{pair.first, pair.second, std::numeric_limits<double>::max()};
    SortSampleArrayByCount(candidates);
}

void AppendDistributionToSamples(ColorDistribution::THash& hash, TLSamples& list)
{
    for (const ColorDistribution::TBucket& bucket : hash.buckets)
        for (const ColorDistribution::TPair& pair : bucket)
            list.push_back(TColorSample{pair.first, pair.second, std::numeric_limits<double>::max()});
}

void SortSampleListByCount(TLSamples& list)
{
    list.Sort([](const TColorSample& a, const TColorSample& b) { return a.count > b.count ? -1 : b.count > a.count ? 1 : 0; });
}
