#include "picture/Errordispersion.h"

#include "picture/Blockrows.h"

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
    all_.Resize(k);
    near_.Resize(k);
    for (std::size_t i = 0; i < k; ++i)
        all_[i] = TEntry{double(samples[i].color.blue), double(samples[i].color.green),
                         double(samples[i].color.red), samples[i].radius};
    cells_.Resize(std::size_t(GridCells) * GridCells * GridCells, kUnbuilt);
    entries_.Resize(0);
    entrySample_.Resize(0);
}

namespace {

// The first entry whose sphere holds the value, else the nearest one (the first of equals).
template <typename Entry, typename Index>
Index Nearest(const Entry* list, Index length, const AColorRGB& value)
{
    Index nearest = 0;
    double bestD2 = 0;
    for (Index n = 0; n < length; ++n) {
        const double db = value.blue - list[n].blue, dg = value.green - list[n].green, dr = value.red - list[n].red;
        const double d2 = db * db + dg * dg + dr * dr;
        if (d2 < list[n].radius2)
            return n;
        if (n == 0 || d2 < bestD2) {
            nearest = n;
            bestD2 = d2;
        }
    }
    return nearest;
}

} // namespace

std::size_t ErrorDispersion::ScanAll(const AColorRGB& value) const
{
    return Nearest(all_.data(), samples.size(), value);
}

std::uint32_t ErrorDispersion::ChooseInLongList(const TEntry* list, std::uint32_t length, const AColorRGB& value)
{
    return Nearest(list, length, value);
}

std::uint64_t ErrorDispersion::BuildCell(std::size_t cell, int blue, int green, int red)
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
    // Least and greatest squared distances of every sample to the box, then the least greatest one.
    double* const nearOf = near_.data();
    double minFar = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < k; ++i) {
        double near = 0, far = 0;
        span(all_[i].blue, low[0], near, far);
        span(all_[i].green, low[1], near, far);
        span(all_[i].red, low[2], near, far);
        nearOf[i] = near;
        minFar = std::min(minFar, far);
    }
    const double nearestBound = minFar * (1 + 1e-9) + 1e-6;
    const std::uint64_t start = entries_.size();
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < k; ++i) {
        if (nearOf[i] <= nearestBound || nearOf[i] < all_[i].radius2 * (1 + 1e-9) + 1e-6) {
            entries_.push_back(all_[i]);
            entrySample_.push_back(std::uint16_t(i));
            ++length;
        }
    }
    cells_[cell] = start << 32 | length;
    return cells_[cell];
}

void ErrorDispersion::Row(AColorRGB* current, AColorRGB* next, ABaseColor* out, unsigned width)
{
    AColorRGB value = current[0];
    for (std::ptrdiff_t x = 0; x < std::ptrdiff_t(width); ++x) {
        // The chosen sample's channels straight from the search's entry: the same doubles as the bytes.
        const TChoice choice = Find(value);
        const AColorRGB s(choice.entry->blue, choice.entry->green, choice.entry->red);
        const AColorRGB e((value.blue - s.blue) / 16.0, (value.green - s.green) / 16.0, (value.red - s.red) / 16.0);
        value.blue = current[x + 1].blue + e.blue * 7.0;
        value.green = current[x + 1].green + e.green * 7.0;
        value.red = current[x + 1].red + e.red * 7.0;
        next[x - 1].blue += e.blue * 3.0;
        next[x - 1].green += e.green * 3.0;
        next[x - 1].red += e.red * 3.0;
        next[x].blue += e.blue * 5.0;
        next[x].green += e.green * 5.0;
        next[x].red += e.red * 5.0;
        next[x + 1].blue += e.blue;
        next[x + 1].green += e.green;
        next[x + 1].red += e.red;
        const ABaseColor chosen = samples[choice.sample].color;
        out[x] = ABaseColor(chosen.red, chosen.green, chosen.blue);
    }
}

bool ExecuteErrorDispersion(PMemBitmap source, PMemBitmap destination, ErrorDispersion& operation)
{
    return ExecuteBlockRows3<AColorRGB>(source, destination, operation);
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
