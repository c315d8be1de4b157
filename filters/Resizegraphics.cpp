#include "filters/Resizegraphics.h"

#include "lib/Interhermite.h"
#include "lib/Rowbands.h"
#include "lib/Scratch.h"
#include "platform/win32/exceptions.h"
#include "picture/Acolor.h"
#include "picture/Lanes.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using Graphics::TBitmap;

// What resampling lines of n pixels into m pixels needs besides the pixels, worked out once for a pass
// and shared by its bands.
struct AResamplePlan {
    unsigned n = 0, m = 0;
    // Growing: the targets of interval k (from sample k to k + 1) are [firstTarget[k], firstTarget[k + 1]),
    // each at distance[j] from the interval's first sample.
    std::vector<unsigned> firstTarget;
    std::vector<double> distance;
    // Growing fewer than four samples: every target's interval (the curve class completes the points).
    std::vector<unsigned> interval;
    // Shrinking: the taps of target j are [tapStart[j], tapStart[j + 1]), each a sample (the line's ends
    // mirrored into it) and its weight, in the order they are added; weightSum[j] their sum and
    // inverseSum[j] its reciprocal.
    std::vector<unsigned> tapStart, tapSource;
    std::vector<double> tapWeight, weightSum, inverseSum;

    AResamplePlan(unsigned n_, unsigned m_);
};

AResamplePlan::AResamplePlan(unsigned n_, unsigned m_) : n(n_), m(m_)
{
    if (n == m)
        return;
    if (n < m) {
        const double r = static_cast<double>(n - 1) / static_cast<double>(m - 1);
        std::vector<double> positions(n), zeros(n, 0.0);
        for (unsigned i = 0; i < n; ++i)
            positions[i] = i;
        // The intervals of the targets depend only on the points' x, the same for every line.
        const _TK::InterHermite<double> curve(n, positions.data(), zeros.data());
        firstTarget.assign(curve.Count(), 0);
        distance.resize(m);
        interval.resize(m);
        for (unsigned j = 0; j < m; ++j) {
            const double x = j * r;
            interval[j] = curve.Interval(x);
            distance[j] = x - curve.Point(interval[j]).x;
            ++firstTarget[interval[j] + 1];
        }
        for (std::size_t k = 1; k < firstTarget.size(); ++k)
            firstTarget[k] += firstTarget[k - 1];
        return;
    }
    // A single target takes the middle of the line: a window of half-width 0.5 there holds the middle
    // sample, or the two middle samples with equal weights.
    const double r = m > 1 ? static_cast<double>(n - 1) / static_cast<double>(m - 1) : 0.0;
    const double h = std::max(r, 1.0) / 2;
    const unsigned margin = static_cast<unsigned>(h);
    // Entries of the line extended by margin mirrored samples at each end.
    const long long last = static_cast<long long>(n) + 2 * margin - 1;
    auto sampleOf = [&](long long e) {
        const long long i = e - margin;
        return static_cast<unsigned>(i < 0 ? -i : i >= n ? 2 * (static_cast<long long>(n) - 1) - i : i);
    };
    tapStart.push_back(0);
    for (unsigned j = 0; j < m; ++j) {
        const double p = margin + (m > 1 ? j * r : static_cast<double>(n - 1) / 2);
        double sum = 0;
        auto take = [&](long long e) {
            const double w = ReductionWeight((p - static_cast<double>(e)) / h);
            tapSource.push_back(sampleOf(e));
            tapWeight.push_back(w);
            sum += w;
        };
        for (long long e = static_cast<long long>(p); e >= 0 && p - static_cast<double>(e) <= h; --e)
            take(e);
        // Up from the entry after trunc(p): written as trunc(p + 1), a centre just below an integer k would
        // round p + 1 up to k + 1 and skip entry k, which can leave a narrow window empty.
        for (long long e = static_cast<long long>(p) + 1; e <= last && static_cast<double>(e) - p <= h; ++e)
            take(e);
        weightSum.push_back(sum);
        inverseSum.push_back(1 / sum);
        tapStart.push_back(static_cast<unsigned>(tapSource.size()));
    }
}

// Growing lines of fewer than four samples (a picture one to three pixels across), lane by lane along
// the curve class itself, which completes such lines.
void GrowFewSamples(const AResamplePlan& plan, const ABaseColor* in, std::ptrdiff_t inStride, ABaseColor* out,
                    std::ptrdiff_t outStride, int lanes)
{
    std::vector<double> positions(plan.n), y(plan.n), cr(plan.n), cb(plan.n);
    for (unsigned i = 0; i < plan.n; ++i)
        positions[i] = i;
    for (int lane = 0; lane < lanes; ++lane) {
        for (unsigned i = 0; i < plan.n; ++i) {
            const AColorYCrCb c(in[static_cast<std::ptrdiff_t>(i) * inStride + lane]);
            y[i] = c.y;
            cr[i] = c.cr;
            cb[i] = c.cb;
        }
        const _TK::InterHermite<double> curveY(plan.n, positions.data(), y.data());
        const _TK::InterHermite<double> curveCr(plan.n, positions.data(), cr.data());
        const _TK::InterHermite<double> curveCb(plan.n, positions.data(), cb.data());
        for (unsigned j = 0; j < plan.m; ++j) {
            const unsigned k = plan.interval[j];
            const double u = plan.distance[j];
            out[static_cast<std::ptrdiff_t>(j) * outStride + lane] =
                ABaseColor(AColorYCrCb(curveY.Cubic(k, u), curveCr.Cubic(k, u), curveCb.Cubic(k, u)));
        }
    }
}

} // namespace

#define GP_LANES_BODY "filters/Resizegraphics_Lanes.inc"
#include "picture/Lanes_Levels.inc"

namespace {

// Rows gone through by one band at least, and column groups.
constexpr int kRowBandRows = 16;
constexpr int kColumnBandGroups = 4;

// Every row of the source (width n) into the same row of the destination (width m), in bands of rows.
void RowPass(TBitmap& source, TBitmap& destination)
{
    const AResamplePlan plan(static_cast<unsigned>(source.Width()), static_cast<unsigned>(destination.Width()));
    const auto band = lanes::Choose(sse2::RowBand, avx2::RowBand, avx512::RowBand);
    _TK::RunRowBands(source.Height(), kRowBandRows, [&](int y0, int y1) {
        band(plan, source, destination, y0, y1);
        return true;
    });
}

// Every column of the source (height n) into the same column of the destination (height m), in bands of
// column groups as wide as the level's lanes.
void ColumnPass(TBitmap& source, TBitmap& destination)
{
    const AResamplePlan plan(static_cast<unsigned>(source.Height()), static_cast<unsigned>(destination.Height()));
    const auto band = lanes::Choose(sse2::ColumnBand, avx2::ColumnBand, avx512::ColumnBand);
    const int groupWidth = lanes::Choose(sse2::N, avx2::N, avx512::N);
    _TK::RunRowBands((source.Width() + groupWidth - 1) / groupWidth, kColumnBandGroups, [&](int g0, int g1) {
        band(plan, source, destination, g0, g1);
        return true;
    });
}

} // namespace

double ReductionWeight(double t)
{
    const double t2 = t * t;
    return 1 - t2 + t2 * t2 / 2;
}

void ResampleBitmap(TBitmap* source, TBitmap* destination, unsigned width, unsigned height)
{
    if (width < 1 || height < 1 || source->Empty() ||
        static_cast<unsigned>(destination->Width()) != width || static_cast<unsigned>(destination->Height()) != height)
        throw _TK::ALogicError();
    const unsigned W = static_cast<unsigned>(source->Width());
    const unsigned H = static_cast<unsigned>(source->Height());
    if (W == width && H == height) {
        if (source != destination)
            std::memcpy(destination->Bits(), source->Bits(), source->ByteSize());
        return;
    }
    if (W == width) {
        ColumnPass(*source, *destination); // the row pass would be a copy
        return;
    }
    if (H == height) {
        RowPass(*source, *destination); // the column pass would be a copy
        return;
    }
    TBitmap rows;
    rows.SetWidth(static_cast<int>(width));
    rows.SetHeight(static_cast<int>(H));
    RowPass(*source, rows);
    ColumnPass(rows, *destination);
}

void ResizeBitmap(TBitmap& source, TBitmap& destination, int width, int height)
{
    if (width < 1 || height < 1 || source.Empty())
        throw _TK::ALogicError();
    if (&source == &destination) {
        // Resizing the destination would lose the pixels being read: resample a copy instead.
        TBitmap copy;
        copy.Assign(source);
        ResizeBitmap(copy, destination, width, height);
        return;
    }
    destination.SetWidth(width);
    destination.SetHeight(height);
    ResampleBitmap(&source, &destination, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void ResizeGraphics(PMemBitmap source, PMemBitmap destination, int width, int height)
{
    ResizeBitmap(*source, *destination, width, height);
}
