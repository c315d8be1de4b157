#include "filters/Resizegraphics.h"

#include "lib/Containers.h"
#include "lib/Interhermite.h"
#include "lib/exceptions.h"
#include "picture/Acolor.h"

#include <algorithm>
#include <cstring>

namespace {

using Graphics::TBitmap;
using DoubleVector = _TK::_CVec<double, _TK::_CAl<double>>;
using PixelVector = _TK::_CVec<ABaseColor, _TK::_CAl<ABaseColor>>;

// Resamples lines of n pixels into m pixels. Everything that depends only on n and m (the curves'
// intervals at the target positions, the shrinking windows with their weights) is worked out once for a
// pass; the working vectors are made once and reused for every line.
class LineResampler {
public:
    LineResampler(unsigned n, unsigned m);
    void Run(const ABaseColor* in, ABaseColor* out);

private:
    void Grow(const ABaseColor* in, ABaseColor* out);
    void Shrink(const ABaseColor* in, ABaseColor* out) const;

    unsigned n_, m_;
    // Growing: sample positions 0 .. n - 1, the samples' Y, Cr and Cb, the curves through them, and for
    // every target its position j r and the interval holding it.
    DoubleVector positions_, y_, cr_, cb_, targets_;
    _TK::_CVec<unsigned, _TK::_CAl<unsigned>> intervals_;
    _TK::InterHermite<double> curveY_, curveCr_, curveCb_;
    // Shrinking: the taps of every window in the order they are added (the source sample an entry of
    // the mirrored extension stands for, and its weight), where each target's taps begin, and each
    // target's weight sum.
    _TK::_CVec<unsigned, _TK::_CAl<unsigned>> tapSample_, tapStart_;
    DoubleVector tapWeight_, weightSum_;
};

const double kZero = 0;

LineResampler::LineResampler(unsigned n, unsigned m)
    : n_(n), m_(m), curveY_(1, &kZero, &kZero), curveCr_(1, &kZero, &kZero), curveCb_(1, &kZero, &kZero)
{
    if (n == m)
        return;
    if (n < m) {
        const double r = static_cast<double>(n - 1) / static_cast<double>(m - 1);
        positions_.Resize(n);
        for (unsigned i = 0; i < n; ++i)
            positions_[i] = i;
        y_.Resize(n);
        cr_.Resize(n);
        cb_.Resize(n);
        // The points' x are the same for every line, and so are the intervals of the targets.
        curveY_.Assign(n, positions_.begin(), y_.begin());
        targets_.Resize(m);
        intervals_.Resize(m);
        for (unsigned j = 0; j < m; ++j) {
            targets_[j] = j * r;
            intervals_[j] = curveY_.Interval(targets_[j]);
        }
        return;
    }
    // A single target takes the middle of the line: a window of half-width 0.5 there holds the middle
    // sample, or the two middle samples with equal weights.
    const double r = m > 1 ? static_cast<double>(n - 1) / static_cast<double>(m - 1) : 0.0;
    const double h = std::max(r, 1.0) / 2;
    const unsigned M = static_cast<unsigned>(h);
    const long long last = static_cast<long long>(n) + 2 * M - 1; // last entry of the extended line
    // Entry e of the extended line stands for sample e - M, mirrored about the first and last sample.
    auto sample = [&](long long e) {
        long long s = e - M;
        if (s < 0)
            s = -s;
        else if (s > static_cast<long long>(n) - 1)
            s = 2 * (static_cast<long long>(n) - 1) - s;
        return static_cast<unsigned>(s);
    };
    tapStart_.Resize(m + 1);
    weightSum_.Resize(m);
    for (unsigned j = 0; j < m; ++j) {
        const double p = M + (m > 1 ? j * r : static_cast<double>(n - 1) / 2);
        tapStart_[j] = static_cast<unsigned>(tapSample_.size());
        double sum = 0;
        auto take = [&](long long i) {
            const double w = ReductionWeight((p - static_cast<double>(i)) / h);
            tapSample_.push_back(sample(std::clamp(i, 0LL, last)));
            tapWeight_.push_back(w);
            sum += w;
        };
        for (long long i = static_cast<long long>(p); i >= 0 && p - static_cast<double>(i) <= h; --i)
            take(i);
        for (long long i = static_cast<long long>(p + 1); i <= last && static_cast<double>(i) - p <= h; ++i)
            take(i);
        weightSum_[j] = sum;
    }
    tapStart_[m] = static_cast<unsigned>(tapSample_.size());
}

void LineResampler::Run(const ABaseColor* in, ABaseColor* out)
{
    if (n_ == m_)
        std::memcpy(out, in, static_cast<std::size_t>(n_) * sizeof(ABaseColor));
    else if (n_ < m_)
        Grow(in, out);
    else
        Shrink(in, out);
}

void LineResampler::Grow(const ABaseColor* in, ABaseColor* out)
{
    for (unsigned i = 0; i < n_; ++i) {
        const AColorYCrCb c(in[i]);
        y_[i] = c.y;
        cr_[i] = c.cr;
        cb_[i] = c.cb;
    }
    curveY_.Assign(n_, positions_.begin(), y_.begin());
    curveCr_.Assign(n_, positions_.begin(), cr_.begin());
    curveCb_.Assign(n_, positions_.begin(), cb_.begin());
    for (unsigned j = 0; j < m_; ++j) {
        const unsigned k = intervals_[j];
        const double x = targets_[j];
        out[j] = ABaseColor(AColorYCrCb(curveY_.EvaluateIn(k, x), curveCr_.EvaluateIn(k, x),
                                        curveCb_.EvaluateIn(k, x)));
    }
}

void LineResampler::Shrink(const ABaseColor* in, ABaseColor* out) const
{
    const unsigned* sample = tapSample_.begin();
    const double* weight = tapWeight_.begin();
    for (unsigned j = 0; j < m_; ++j) {
        double b = 0, g = 0, r = 0;
        for (unsigned t = tapStart_[j], e = tapStart_[j + 1]; t < e; ++t) {
            const ABaseColor& s = in[sample[t]];
            const double w = weight[t];
            b += w * s.blue;
            g += w * s.green;
            r += w * s.red;
        }
        const double sum = weightSum_[j];
        out[j] = ABaseColor(AColorRGB(b / sum, g / sum, r / sum));
    }
}

ABaseColor* Row(TBitmap& b, unsigned y)
{
    return reinterpret_cast<ABaseColor*>(b.Bits() + static_cast<std::size_t>(y) * b.RowBytes());
}

// Every row of the source (width n) into the same row of the destination (width m).
void RowPass(TBitmap& source, TBitmap& destination)
{
    LineResampler line(static_cast<unsigned>(source.Width()), static_cast<unsigned>(destination.Width()));
    for (unsigned y = 0; y < static_cast<unsigned>(source.Height()); ++y)
        line.Run(Row(source, y), Row(destination, y));
}

// Every column of the source (height n) into the same column of the destination (height m). Columns are
// gathered in bands as wide as a cache line into contiguous lines, resampled, and scattered back.
void ColumnPass(TBitmap& source, TBitmap& destination)
{
    constexpr unsigned kBand = 16;
    const unsigned n = static_cast<unsigned>(source.Height());
    const unsigned m = static_cast<unsigned>(destination.Height());
    const unsigned width = static_cast<unsigned>(source.Width());
    LineResampler line(n, m);
    PixelVector in(static_cast<std::size_t>(kBand) * n, ABaseColor(0, 0, 0));
    PixelVector out(static_cast<std::size_t>(kBand) * m, ABaseColor(0, 0, 0));
    for (unsigned x0 = 0; x0 < width; x0 += kBand) {
        const unsigned band = std::min(kBand, width - x0);
        for (unsigned y = 0; y < n; ++y) {
            const ABaseColor* row = Row(source, y) + x0;
            for (unsigned c = 0; c < band; ++c)
                in[static_cast<std::size_t>(c) * n + y] = row[c];
        }
        for (unsigned c = 0; c < band; ++c)
            line.Run(in.begin() + static_cast<std::size_t>(c) * n, out.begin() + static_cast<std::size_t>(c) * m);
        for (unsigned y = 0; y < m; ++y) {
            ABaseColor* row = Row(destination, y) + x0;
            for (unsigned c = 0; c < band; ++c)
                row[c] = out[static_cast<std::size_t>(c) * m + y];
        }
    }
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
