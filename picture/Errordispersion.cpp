#include "picture/Errordispersion.h"

#include <limits>

ErrorDispersion::ErrorDispersion(ColorDistribution& distribution, unsigned n)
{
    TLSamples list;
    AppendDistributionToSamples(distribution.hash, list);
    distribution.hash.Clear();
    SortSampleListByCount(list);
    SelectColorSamples(list, n, samples);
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
}

std::size_t ErrorDispersion::FindSampleIndex(const AColorRGB& value) const
{
    const std::size_t k = samples.size();
    const double* b = blue_.data();
    const double* g = green_.data();
    const double* r = red_.data();
    const double* r2 = radius2_.data();
    std::size_t best = 0;
    double bestD2 = 0;
    for (std::size_t i = 0; i < k; ++i) {
        const double db = value.blue - b[i], dg = value.green - g[i], dr = value.red - r[i];
        const double d2 = db * db + dg * dg + dr * dr;
        if (d2 < r2[i])
            return i;
        if (i == 0 || d2 < bestD2) {
            best = i;
            bestD2 = d2;
        }
    }
    return best;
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
