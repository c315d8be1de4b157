#include "filters/Resizegraphics.h"

#include "lib/Containers.h"
#include "lib/Interhermite.h"
#include "platform/win32/exceptions.h"
#include "filters/Gamutclip.h"
#include "picture/Acolor.h"

#include <algorithm>
#include <cstring>

namespace {

using Graphics::TBitmap;
using DoubleVector = _TK::_CVec<double, _TK::_CAl<double>>;
using PixelVector = _TK::_CVec<ABaseColor, _TK::_CAl<ABaseColor>>;

// Resamples lines of n pixels into m pixels. Everything that depends only on n and m (the curves'
// intervals at the target positions, the shrinking windows with their weights) is worked out once for a
// pass; the working vectors are made once and reused for every line. Targets are made four at a time in
// AVX registers where the processor has them, else two at a time in SSE2 registers, always with the
// scalar operations lane by lane, so every path gives the same bytes.
class LineResampler {
public:
    LineResampler(unsigned n, unsigned m);
    void Run(const ABaseColor* in, ABaseColor* out);

private:
    void Grow(const ABaseColor* in, ABaseColor* out);
    void Shrink(const ABaseColor* in, ABaseColor* out);
    template <unsigned Taps>
    void ShrinkTargets(ABaseColor* out) const;
    template <unsigned Taps>
    GP_TARGET_AVX void ShrinkTargets4(ABaseColor* out) const;
    GP_TARGET_AVX void GrowTargets4(ABaseColor* out) const;

    unsigned n_, m_;
    // Growing: sample positions 0 .. n - 1, the samples' Y, Cr and Cb, the curves through them, and for
    // every target at j r the interval holding it and the distance into that interval.
    DoubleVector positions_, y_, cr_, cb_, targets_;
    _TK::_CVec<unsigned, _TK::_CAl<unsigned>> intervals_;
    _TK::InterHermite<double> curveY_, curveCr_, curveCb_;
    // Shrinking: the channels of the line extended by M mirrored samples at each end; every
    // window as taps (entry of the extended line, weight) in the order they are added, padded with taps
    // of weight 0 to the widest window's count (adding +0 changes no sum); each window's weight sum.
    unsigned margin_ = 0, taps_ = 0;
    DoubleVector line_; // entry e: blue, green, red, spare at 4e .. 4e + 3
    _TK::_CVec<unsigned, _TK::_CAl<unsigned>> tapEntry_;
    DoubleVector tapWeight_, pairWeight_, quadWeight_, weightSum_;
    // Four targets at a time where the processor can (the first m - m % 4 targets).
    const bool avx_ = HasAvx();
    unsigned quads_ = 0;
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
        quads_ = avx_ ? m - m % 4 : 0;
        for (unsigned j = 0; j < m; ++j) {
            const double x = j * r;
            intervals_[j] = curveY_.Interval(x);
            targets_[j] = x - curveY_.Point(intervals_[j]).x; // the distance into the interval
        }
        return;
    }
    // A single target takes the middle of the line: a window of half-width 0.5 there holds the middle
    // sample, or the two middle samples with equal weights.
    const double r = m > 1 ? static_cast<double>(n - 1) / static_cast<double>(m - 1) : 0.0;
    const double h = std::max(r, 1.0) / 2;
    margin_ = static_cast<unsigned>(h);
    const long long last = static_cast<long long>(n) + 2 * margin_ - 1; // last entry of the extended line
    line_.Resize(4 * static_cast<std::size_t>(last + 1));
    _TK::_CVec<unsigned, _TK::_CAl<unsigned>> entries, starts;
    DoubleVector weights;
    for (unsigned j = 0; j < m; ++j) {
        const double p = margin_ + (m > 1 ? j * r : static_cast<double>(n - 1) / 2);
        starts.push_back(static_cast<unsigned>(entries.size()));
        double sum = 0;
        auto take = [&](long long i) {
            const double w = ReductionWeight((p - static_cast<double>(i)) / h);
            entries.push_back(static_cast<unsigned>(i));
            weights.push_back(w);
            sum += w;
        };
        for (long long i = static_cast<long long>(p); i >= 0 && p - static_cast<double>(i) <= h; --i)
            take(i);
        // Up from the entry after trunc(p): written as trunc(p + 1), a centre just below an integer k would
        // round p + 1 up to k + 1 and skip entry k, which can leave a narrow window empty.
        for (long long i = static_cast<long long>(p) + 1; i <= last && static_cast<double>(i) - p <= h; ++i)
            take(i);
        weightSum_.push_back(sum);
        taps_ = std::max(taps_, static_cast<unsigned>(entries.size() - starts[j]));
    }
    starts.push_back(static_cast<unsigned>(entries.size()));
    tapEntry_.Resize(static_cast<std::size_t>(m) * taps_, 0);
    tapWeight_.Resize(static_cast<std::size_t>(m) * taps_, 0.0);
    pairWeight_.Resize(static_cast<std::size_t>(m) * taps_, 0.0);
    quadWeight_.Resize(static_cast<std::size_t>(m) * taps_, 0.0);
    quads_ = avx_ ? m - m % 4 : 0;
    for (unsigned j = 0; j < m; ++j) {
        for (unsigned t = 0; t < starts[j + 1] - starts[j]; ++t) {
            const std::size_t at = static_cast<std::size_t>(j) * taps_ + t;
            tapEntry_[at] = entries[starts[j] + t];
            tapWeight_[at] = weights[starts[j] + t];
            // Weights of targets j and j + 1 (j even) side by side, for one load per tap.
            if (j + 1 < m || j % 2 == 1)
                pairWeight_[static_cast<std::size_t>(j & ~1u) * taps_ + 2 * t + (j & 1u)] = tapWeight_[at];
            if (j < m - m % 4)
                quadWeight_[static_cast<std::size_t>(j & ~3u) * taps_ + 4 * t + (j & 3u)] = tapWeight_[at];
        }
    }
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
    if (quads_)
        GrowTargets4(out);
    unsigned j = quads_;
    for (; j + 1 < m_; j += 2) {
        const unsigned k0 = intervals_[j], k1 = intervals_[j + 1];
        const double u0 = targets_[j], u1 = targets_[j + 1];
        __m128d L, c1, c2;
        ClipLanes::FromYCrCb(_mm_set_pd(curveY_.Cubic(k1, u1), curveY_.Cubic(k0, u0)),
                             _mm_set_pd(curveCr_.Cubic(k1, u1), curveCr_.Cubic(k0, u0)),
                             _mm_set_pd(curveCb_.Cubic(k1, u1), curveCb_.Cubic(k0, u0)), L, c1, c2);
        ClipColor2(L, c1, c2, out + j);
    }
    if (j < m_) {
        const unsigned k = intervals_[j];
        const double u = targets_[j];
        out[j] = ABaseColor(AColorYCrCb(curveY_.Cubic(k, u), curveCr_.Cubic(k, u), curveCb_.Cubic(k, u)));
    }
}

void LineResampler::Shrink(const ABaseColor* in, ABaseColor* out)
{
    // The extended line: entry M + i is sample i, the margins mirror about the end samples.
    const unsigned M = margin_;
    double* line = line_.begin();
    auto put = [line](unsigned e, const ABaseColor& s) {
        std::uint32_t bytes;
        std::memcpy(&bytes, &s, 4);
        const __m128i zero = _mm_setzero_si128();
        const __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), zero), zero);
        _mm_storeu_pd(line + 4 * static_cast<std::size_t>(e), _mm_cvtepi32_pd(v));
        _mm_storeu_pd(line + 4 * static_cast<std::size_t>(e) + 2, _mm_cvtepi32_pd(_mm_srli_si128(v, 8)));
    };
    for (unsigned i = 0; i < n_; ++i)
        put(M + i, in[i]);
    for (unsigned k = 1; k <= M; ++k) {
        put(M - k, in[k]);
        put(M + n_ - 1 + k, in[n_ - 1 - k]);
    }
    switch (taps_) {
    case 2:
        ShrinkTargets<2>(out);
        break;
    case 3:
        ShrinkTargets<3>(out);
        break;
    case 4:
        ShrinkTargets<4>(out);
        break;
    case 5:
        ShrinkTargets<5>(out);
        break;
    default:
        ShrinkTargets<0>(out);
        break;
    }
}

// The windows over the extended line, two targets at a time; Taps is the padded count of taps when it
// is one of the common small ones, 0 for any other.
template <unsigned Taps>
void LineResampler::ShrinkTargets(ABaseColor* out) const
{
    const unsigned K = Taps ? Taps : taps_;
    const double* line = line_.begin();
    if (quads_)
        ShrinkTargets4<Taps>(out);
    unsigned j = quads_;
    for (; j + 1 < m_; j += 2) {
        const unsigned* e0 = tapEntry_.begin() + static_cast<std::size_t>(j) * K;
        const unsigned* e1 = e0 + K;
        const double* w = pairWeight_.begin() + static_cast<std::size_t>(j) * K;
        __m128d sb = _mm_setzero_pd(), sg = _mm_setzero_pd(), sr = _mm_setzero_pd();
        for (unsigned t = 0; t < K; ++t) {
            const double* a = line + 4 * static_cast<std::size_t>(e0[t]);
            const double* c = line + 4 * static_cast<std::size_t>(e1[t]);
            const __m128d bg0 = _mm_loadu_pd(a), bg1 = _mm_loadu_pd(c);
            const __m128d wt = _mm_loadu_pd(w + 2 * t);
            sb = _mm_add_pd(sb, _mm_mul_pd(wt, _mm_unpacklo_pd(bg0, bg1)));
            sg = _mm_add_pd(sg, _mm_mul_pd(wt, _mm_unpackhi_pd(bg0, bg1)));
            sr = _mm_add_pd(sr, _mm_mul_pd(wt, _mm_unpacklo_pd(_mm_loadu_pd(a + 2), _mm_loadu_pd(c + 2))));
        }
        const __m128d sum = _mm_loadu_pd(weightSum_.begin() + j);
        __m128d L, c1, c2;
        ClipLanes::FromRGB(_mm_div_pd(sb, sum), _mm_div_pd(sg, sum), _mm_div_pd(sr, sum), L, c1, c2);
        ClipColor2(L, c1, c2, out + j);
    }
    if (j < m_) {
        const unsigned* e = tapEntry_.begin() + static_cast<std::size_t>(j) * K;
        const double* w = tapWeight_.begin() + static_cast<std::size_t>(j) * K;
        double sb = 0, sg = 0, sr = 0;
        for (unsigned t = 0; t < K; ++t) {
            const double* a = line + 4 * static_cast<std::size_t>(e[t]);
            sb += w[t] * a[0];
            sg += w[t] * a[1];
            sr += w[t] * a[2];
        }
        const double sum = weightSum_[j];
        out[j] = ABaseColor(AColorRGB(sb / sum, sg / sum, sr / sum));
    }
}

template <unsigned Taps>
GP_TARGET_AVX void LineResampler::ShrinkTargets4(ABaseColor* out) const
{
    const unsigned K = Taps ? Taps : taps_;
    const double* line = line_.begin();
    for (unsigned j = 0; j < quads_; j += 4) {
        const unsigned* e = tapEntry_.begin() + static_cast<std::size_t>(j) * K;
        const double* w = quadWeight_.begin() + static_cast<std::size_t>(j) * K;
        __m256d sb = _mm256_setzero_pd(), sg = _mm256_setzero_pd(), sr = _mm256_setzero_pd();
        for (unsigned t = 0; t < K; ++t) {
            // Entries (blue, green, red, spare) of the four targets' tap t, turned into channel lanes.
            const __m256d a0 = _mm256_loadu_pd(line + 4 * static_cast<std::size_t>(e[t]));
            const __m256d a1 = _mm256_loadu_pd(line + 4 * static_cast<std::size_t>(e[K + t]));
            const __m256d a2 = _mm256_loadu_pd(line + 4 * static_cast<std::size_t>(e[2 * K + t]));
            const __m256d a3 = _mm256_loadu_pd(line + 4 * static_cast<std::size_t>(e[3 * K + t]));
            const __m256d br01 = _mm256_unpacklo_pd(a0, a1), gs01 = _mm256_unpackhi_pd(a0, a1);
            const __m256d br23 = _mm256_unpacklo_pd(a2, a3), gs23 = _mm256_unpackhi_pd(a2, a3);
            const __m256d wt = _mm256_loadu_pd(w + 4 * t);
            sb = _mm256_add_pd(sb, _mm256_mul_pd(wt, _mm256_permute2f128_pd(br01, br23, 0x20)));
            sg = _mm256_add_pd(sg, _mm256_mul_pd(wt, _mm256_permute2f128_pd(gs01, gs23, 0x20)));
            sr = _mm256_add_pd(sr, _mm256_mul_pd(wt, _mm256_permute2f128_pd(br01, br23, 0x31)));
        }
        const __m256d sum = _mm256_loadu_pd(weightSum_.begin() + j);
        __m256d L, c1, c2;
        ClipLanes4::FromRGB(_mm256_div_pd(sb, sum), _mm256_div_pd(sg, sum), _mm256_div_pd(sr, sum), L, c1, c2);
        ClipColor4(L, c1, c2, out + j);
    }
}

GP_TARGET_AVX void LineResampler::GrowTargets4(ABaseColor* out) const
{
    for (unsigned j = 0; j < quads_; j += 4) {
        const unsigned* k = intervals_.begin() + j;
        const double* u = targets_.begin() + j;
        const __m256d y = _mm256_set_pd(curveY_.Cubic(k[3], u[3]), curveY_.Cubic(k[2], u[2]),
                                        curveY_.Cubic(k[1], u[1]), curveY_.Cubic(k[0], u[0]));
        const __m256d cr = _mm256_set_pd(curveCr_.Cubic(k[3], u[3]), curveCr_.Cubic(k[2], u[2]),
                                         curveCr_.Cubic(k[1], u[1]), curveCr_.Cubic(k[0], u[0]));
        const __m256d cb = _mm256_set_pd(curveCb_.Cubic(k[3], u[3]), curveCb_.Cubic(k[2], u[2]),
                                         curveCb_.Cubic(k[1], u[1]), curveCb_.Cubic(k[0], u[0]));
        __m256d L, c1, c2;
        ClipLanes4::FromYCrCb(y, cr, cb, L, c1, c2);
        ClipColor4(L, c1, c2, out + j);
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

void ResizeGraphics(PMemBitmap source, PMemBitmap destination, int width, int height)
{
    ResizeBitmap(*source, *destination, width, height);
}
