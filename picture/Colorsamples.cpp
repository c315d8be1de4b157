#include "picture/Colorsamples.h"

#include <cmath>

namespace {

// 3 * 255^3 / (4 pi): the threshold of a pass is the squared radius of a ball of the cube's volume / k.
constexpr double kVolume = 3958511.691765564;
constexpr double kTwoThirds = 0.6666666666666666;
constexpr double kSingleRadius = 220.83647796503183; // half the cube's diagonal

// Takes candidates into samples by passes over shrinking thresholds, until n more are taken.
void TakeByThreshold(TLSamples& candidates, unsigned n, TVSamples& samples)
{
    samples.push_back(candidates.front());
    candidates.pop_front();
    --n;
    double base = std::pow(kVolume, kTwoThirds);
    while (n > 0 && !candidates.empty()) {
        const double threshold = std::pow(double(samples.size()), -kTwoThirds) * base;
        bool took = false;
        for (auto node = candidates.begin(); node != candidates.end() && n > 0;) {
            TColorSample& candidate = *node;
            if (candidate.radius < threshold) {
                ++node;
                continue;
            }
            double within = -1;
            for (const TColorSample& s : samples) {
                const double d2 = SampleDistance2(candidate.color, s.color);
                if (d2 < threshold) {
                    within = d2;
                    break;
                }
            }
            if (within < 0) {
                samples.push_back(candidate);
                node = candidates.Erase(node);
                --n;
                took = true;
            } else {
                candidate.radius = within;
                ++node;
            }
        }
        if (took)
            continue;
        const double shrunk = base * 0.95;
        if (shrunk == base) {
            // The threshold can shrink no further. What is left lies at distance 0 from a sample (it
            // differs from it only in the spare byte) and could never be taken: pass it over.
            for (auto node = candidates.begin(); node != candidates.end();) {
                if (node->radius == 0)
                    node = candidates.Erase(node);
                else
                    ++node;
            }
        }
        base = shrunk;
    }
}

// Radii by relaxation over the share matrix: D[i][j] + D[j][i] is the distance of samples i and j, and
// each sample takes the smallest of its shares, giving what it leaves over to the others.
void RelaxRadii(TVSamples& samples)
{
    const std::size_t k = samples.size();
    _TK::_CVec<double, _TK::_CAl<double>> shares(k * k, 0.0);
    auto D = [&](std::size_t i, std::size_t j) -> double& { return shares[i * k + j]; };
    for (std::size_t i = 0; i < k; ++i)
        for (std::size_t j = i + 1; j < k; ++j)
            D(i, j) = D(j, i) = std::sqrt(SampleDistance2(samples[i].color, samples[j].color)) * 0.5;
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t i = 0; i < k; ++i) {
            double m = 255.0;
            for (std::size_t j = 0; j < k; ++j)
                if (j != i && D(i, j) < m)
                    m = D(i, j);
            if (m == samples[i].radius)
                continue;
            for (std::size_t j = 0; j < k; ++j) {
                if (j == i)
                    continue;
                D(j, i) = (D(i, j) - m) + D(j, i);
                D(i, j) = m;
            }
            samples[i].radius = m;
            changed = true;
        }
    }
}

} // namespace

void SelectColorSamples(TLSamples& candidates, unsigned n, TVSamples& samples)
{
    if (n == 0 || candidates.empty())
        return;
    if (n >= candidates.size()) {
        for (const TColorSample& c : candidates)
            samples.push_back(c);
    } else {
        TakeByThreshold(candidates, n, samples);
    }
    candidates.clear();
    if (samples.size() == 1)
        samples[0].radius = kSingleRadius;
    else
        RelaxRadii(samples);
    SortSamplesByCount(samples.begin(), samples.end());
}

void SortSamplesByCount(TColorSample* first, TColorSample* last)
{
    const std::ptrdiff_t size = last - first;
    if (size < 8) {
        for (TColorSample* e = first + (size > 0 ? 1 : 0); e < last; ++e) {
            const TColorSample value = *e;
            TColorSample* gap = e;
            while (gap != first && gap[-1].count < value.count) {
                *gap = gap[-1];
                --gap;
            }
            *gap = value;
        }
        return;
    }
    const TColorSample pivot = first[size / 2];
    TColorSample* i = first;
    TColorSample* j = last - 1;
    for (;;) {
        while (i->count > pivot.count)
            ++i;
        while (pivot.count > j->count)
            --j;
        if (!(i < j))
            break;
        _TK::Swap(*i, *j);
        ++i;
        --j;
    }
    SortSamplesByCount(first, i);
    SortSamplesByCount(j + 1, last);
}
