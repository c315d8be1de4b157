#include "picture/Colorsamples.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// 3 * 255^3 / (4 pi): the threshold of a pass is the squared radius of a ball of the cube's volume / k.
constexpr double kVolume = 3958511.691765564;
constexpr double kTwoThirds = 0.6666666666666666;
constexpr double kSingleRadius = 220.83647796503183; // half the cube's diagonal

// A candidate during the threshold passes. A scan stops at the first sample within the threshold, and the
// threshold never grows, so the samples before that one stay outside every later threshold: a rescan
// (needed only once the cached distance is no longer below the threshold) starts after it.
struct TCandidate {
    TColorSample entry;
    std::uint32_t nextSample;
};

// Marks a candidate that has left the list (taken or passed over); below every threshold, so never scanned.
constexpr double kGone = -1.0;

// Takes candidates (in list order) into samples by passes over shrinking thresholds, until n more are
// taken.
void TakeByThreshold(const TColorSample* first, const TColorSample* last, unsigned n, TVSamples& samples)
{
    samples.push_back(*first++);
    --n;
    _TK::_CVec<TCandidate, _TK::_CAl<TCandidate>> work;
    work.Resize(std::size_t(last - first));
    for (TCandidate* c = work.begin(); first != last; ++c, ++first)
        *c = TCandidate{*first, 0};
    std::size_t left = work.size();

    // The samples' channels as integers for the scans (squared distances are exact either way).
    _TK::_CVec<int, _TK::_CAl<int>> sampleBlue, sampleGreen, sampleRed;
    auto addSample = [&](const TColorSample& s) {
        sampleBlue.push_back(s.color.blue);
        sampleGreen.push_back(s.color.green);
        sampleRed.push_back(s.color.red);
    };
    addSample(samples[0]);

    double base = std::pow(kVolume, kTwoThirds);
    while (n > 0 && left > 0) {
        const double threshold = std::pow(double(samples.size()), -kTwoThirds) * base;
        bool took = false;
        for (TCandidate* c = work.begin(); c != work.end() && n > 0; ++c) {
            if (c->entry.radius < threshold)
                continue;
            const int b = c->entry.color.blue, g = c->entry.color.green, r = c->entry.color.red;
            const std::uint32_t k = std::uint32_t(samples.size());
            std::uint32_t j = c->nextSample;
            int d2 = 0;
            for (; j < k; ++j) {
                const int db = b - sampleBlue[j], dg = g - sampleGreen[j], dr = r - sampleRed[j];
                d2 = db * db + dg * dg + dr * dr;
                if (double(d2) < threshold)
                    break;
            }
            if (j == k) {
                samples.push_back(c->entry);
                addSample(c->entry);
                c->entry.radius = kGone;
                --left;
                --n;
                took = true;
            } else {
                c->entry.radius = d2;
                c->nextSample = j + 1;
            }
        }
        if (took)
            continue;
        const double shrunk = base * 0.95;
        if (shrunk == base) {
            // The threshold can shrink no further. What is left lies at distance 0 from a sample (it
            // differs from it only in the spare byte) and could never be taken: pass it over.
            for (TCandidate& c : work)
                if (c.entry.radius == 0) {
                    c.entry.radius = kGone;
                    --left;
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
    TVSamples array;
    array.Resize(candidates.size());
    std::size_t i = 0;
    for (const TColorSample& c : candidates)
        array[i++] = c;
    candidates.clear();
    SelectColorSamples(array, n, samples);
}

void SelectColorSamples(TVSamples& candidates, unsigned n, TVSamples& samples)
{
    if (n == 0 || candidates.empty())
        return;
    if (n >= candidates.size()) {
        for (const TColorSample& c : candidates)
            samples.push_back(c);
    } else {
        TakeByThreshold(candidates.begin(), candidates.end(), n, samples);
    }
    candidates.clear();
    if (samples.size() == 1)
        samples[0].radius = kSingleRadius;
    else
        RelaxRadii(samples);
    SortSamplesByCount(samples.begin(), samples.end());
}

void SortSampleArrayByCount(TVSamples& samples)
{
    // The list sort's merges keep equal counts in input order inside each run of 2^i entries, and its
    // final merge puts the runs of its lower buckets (the later input) first: a stable sort of the runs
    // laid out from the last to the first does the same.
    const std::size_t count = samples.size();
    if (count < 2)
        return;
    std::vector<TColorSample> runs;
    runs.reserve(count);
    std::size_t end = count;
    for (unsigned bit = 0; bit < 64 && end > 0; ++bit) {
        if (!(count >> bit & 1))
            continue;
        const std::size_t length = std::size_t(1) << bit;
        runs.insert(runs.end(), samples.begin() + (end - length), samples.begin() + end);
        end -= length;
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const TColorSample& a, const TColorSample& b) { return a.count > b.count; });
    std::copy(runs.begin(), runs.end(), samples.begin());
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
