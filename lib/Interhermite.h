// Akima curve: a piecewise cubic through a set of points (x, y) with a continuous first derivative,
// whose tangent at each point is a mean of the neighbouring slopes weighted towards the side where the
// slopes change less, so that a lone step bends the curve only near itself.
#pragma once

#include "lib/Containers.h"
#include "platform/win32/exceptions.h"

#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace _TK {

template <class T>
class InterHermite {
public:
    struct TPair {
        T x;
        T y;
    };

    // The curve through the n points (x[i], y[i]), given in any order. Fewer than four points are
    // completed: one point gives the constant, two the straight line, three the parabola through them.
    // No points, or two points with the same x, raise ALogicError.
    InterHermite(unsigned n, const T* x, const T* y) { Assign(n, x, y); }
    InterHermite(const InterHermite&) = delete;
    InterHermite& operator=(const InterHermite&) = delete;
    ~InterHermite() = default;

    // Rebuilds the curve through new points, keeping the room of the vectors: a caller that builds one
    // curve for every line of a picture allocates only for the first.
    void Assign(unsigned n, const T* x, const T* y);

    // The curve's value at x; outside the first and last point the end intervals' cubics continue.
    T Evaluate(T x) const { return EvaluateIn(Interval(x), x); }

    // The interval whose cubic Evaluate uses at x (interval k runs from point k to point k + 1).
    unsigned Interval(T x) const
    {
        const unsigned last = static_cast<unsigned>(points_.size()) - 2;
        if (x < points_[1].x)
            return 0;
        if (x >= points_[last].x)
            return last;
        const TPair* p = UpperBoundPair(points_.begin(), points_.begin() + last + 1, x);
        return static_cast<unsigned>(p - points_.begin()) - 1;
    }

    // The cubic of interval k at x.
    T EvaluateIn(unsigned k, T x) const { return Cubic(k, x - points_[k].x); }

    // The cubic of interval k at the distance u from the interval's first point.
    T Cubic(unsigned k, T u) const { return ((c3_[k] * u + c2_[k]) * u + c1_[k]) * u + c0_[k]; }

    // The points after completion and sorting (at least four).
    unsigned Count() const { return static_cast<unsigned>(points_.size()); }
    const TPair& Point(unsigned i) const { return points_[i]; }

    // Sorts [begin, end) by x ascending: quicksort around the x of the middle element, ranges of at most
    // seven points by insertion.
    static void SortPairs(TPair* begin, TPair* end);

    // The first point of the range (sorted by x) whose x is greater than x.
    static const TPair* UpperBoundPair(const TPair* begin, const TPair* end, const T& x)
    {
        auto count = end - begin;
        while (count > 0) {
            const auto half = count / 2;
            const TPair* middle = begin + half;
            if (!(x < middle->x)) {
                begin = middle + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        return begin;
    }

private:
    using TVector = _CVec<T, _CAl<T>>;

    _CVec<TPair, _CAl<TPair>> points_;
    TVector c0_, c1_, c2_, c3_;
    TVector work_; // slopes and tangents while building; kept only for its room
};

template <class T>
void InterHermite<T>::SortPairs(TPair* begin, TPair* end)
{
    while (end - begin > 7) {
        const T pivot = begin[(end - begin) / 2].x;
        TPair* i = begin - 1;
        TPair* j = end;
        for (;;) {
            do
                ++i;
            while (i->x < pivot);
            do
                --j;
            while (pivot < j->x);
            if (i >= j)
                break;
            const TPair t = *i;
            *i = *j;
            *j = t;
        }
        // [begin, j] holds no x above the pivot, (j, end) none below it. Recurse into the smaller side.
        if (j + 1 - begin < end - (j + 1)) {
            SortPairs(begin, j + 1);
            begin = j + 1;
        } else {
            SortPairs(j + 1, end);
            end = j + 1;
        }
    }
    for (TPair* i = begin + 1; i < end; ++i) {
        const TPair v = *i;
        TPair* j = i;
        for (; j > begin && v.x < j[-1].x; --j)
            *j = j[-1];
        *j = v;
    }
}

template <class T>
void InterHermite<T>::Assign(unsigned n, const T* x, const T* y)
{
    if (n == 0)
        throw ALogicError();
    const unsigned N = n < 4 ? 4 : n;
    points_.Resize(N);
    TPair* p = points_.begin();
    for (unsigned i = 0; i < n; ++i)
        p[i] = TPair{x[i], y[i]};

    // Completion of fewer than four points.
    if (n == 1) {
        p[1] = TPair{p[0].x + 1, p[0].y};
        p[2] = TPair{p[0].x + 2, p[0].y};
        p[3] = TPair{p[0].x + 3, p[0].y};
    } else if (n == 2) {
        p[2] = TPair{(p[0].x + 2 * p[1].x) / 3, (p[0].y + 2 * p[1].y) / 3};
        p[3] = TPair{(2 * p[0].x + p[1].x) / 3, (2 * p[0].y + p[1].y) / 3};
    } else if (n == 3) {
        SortPairs(p, p + 3);
        const T x0 = p[0].x, x1 = p[1].x, x2 = p[2].x;
        const T s1 = (p[1].y - p[0].y) / (x1 - x0);
        const T s2 = (p[2].y - p[1].y) / (x2 - x1);
        const T a = (s2 - s1) / (x2 - x0);
        const T b = (s1 * x2 - s2 * x0) / (x2 - x0);
        const T t = (x2 - x1 <= x1 - x0) ? (x0 + x1) / 2 : (x1 + x2) / 2;
        p[3] = TPair{t, (a * t + (b - a * x1)) * t + (p[1].y - b * x1)};
    }

    // Lines of a picture come in order already; sorting sorted points would change nothing. For numbers,
    // x_{i-1} < x_i exactly when x_i - x_{i-1} > 0, so one look at the differences tells both whether the
    // points are in order and whether two share an x.
    bool ascending = true, unit = true;
    for (unsigned i = 1; i < N; ++i) {
        const T dx = p[i].x - p[i - 1].x;
        ascending = ascending && dx > 0;
        unit = unit && dx == 1;
    }
    if (!ascending) {
        SortPairs(p, p + N);
        for (unsigned i = 1; i < N; ++i)
            if (!(p[i].x - p[i - 1].x > 0))
                throw ALogicError(); // two points on one x (or an x that is not a number)
    }

    // Slopes m_k at index k + 2 (k = -2 .. N), then tangents t_i at index N + 3 + i.
    work_.Resize(2 * N + 3);
    T* m = work_.begin() + 2;
    T* t = work_.begin() + N + 3;
    // Points one apart (the samples of a picture line) need no division: a quotient by exactly 1 is the
    // dividend itself, so skipping it changes no bit.
    if (unit)
        for (unsigned k = 0; k + 1 < N; ++k)
            m[k] = p[k + 1].y - p[k].y;
    else
        for (unsigned k = 0; k + 1 < N; ++k)
            m[k] = (p[k + 1].y - p[k].y) / (p[k + 1].x - p[k].x);
    m[-1] = 2 * m[0] - m[1];
    m[-2] = 3 * m[0] - 2 * m[1];
    m[N - 1] = 2 * m[N - 2] - m[N - 3];
    m[N] = 3 * m[N - 2] - 2 * m[N - 3];
    unsigned i = 0;
#if defined(__SSE2__)
    if constexpr (std::is_same_v<T, double>) {
        // Two tangents at a time, lane by lane the operations of the loop below.
        const __m128d sign = _mm_set1_pd(-0.0), two = _mm_set1_pd(2.0);
        for (; i + 1 < N; i += 2) {
            const __m128d m2 = _mm_loadu_pd(m + i - 2), m1 = _mm_loadu_pd(m + i - 1);
            const __m128d m0 = _mm_loadu_pd(m + i), p1 = _mm_loadu_pd(m + i + 1);
            const __m128d left = _mm_andnot_pd(sign, _mm_sub_pd(m1, m2));
            const __m128d right = _mm_andnot_pd(sign, _mm_sub_pd(p1, m0));
            const __m128d weighted =
                _mm_div_pd(_mm_add_pd(_mm_mul_pd(right, m1), _mm_mul_pd(left, m0)), _mm_add_pd(right, left));
            const __m128d mean = _mm_div_pd(_mm_add_pd(m1, m0), two);
            const __m128d equal = _mm_and_pd(_mm_cmpeq_pd(m2, m1), _mm_cmpeq_pd(m0, p1));
            _mm_storeu_pd(t + i, _mm_or_pd(_mm_and_pd(equal, mean), _mm_andnot_pd(equal, weighted)));
        }
    }
#endif
    for (; i < N; ++i) {
        const T m2 = m[int(i) - 2], m1 = m[int(i) - 1], m0 = m[i], p1 = m[i + 1];
        // Both candidates are formed and one is chosen, so that the loop has no branch on the data (the
        // unused quotient may be 0 / 0).
        const T left = std::fabs(m1 - m2), right = std::fabs(p1 - m0);
        const T weighted = (right * m1 + left * m0) / (right + left);
        const T mean = (m1 + m0) / 2;
        t[i] = (m2 == m1 && m0 == p1) ? mean : weighted;
    }

    c0_.Resize(N - 1);
    c1_.Resize(N - 1);
    c2_.Resize(N - 1);
    c3_.Resize(N - 1);
    for (unsigned k = 0; k + 1 < N; ++k) {
        c0_[k] = p[k].y;
        c1_[k] = t[k];
        c2_[k] = 3 * m[k] - 2 * t[k] - t[k + 1];
        c3_[k] = t[k] + t[k + 1] - 2 * m[k];
    }
    if (!unit) {
        for (unsigned k = 0; k + 1 < N; ++k) {
            const T dx = p[k + 1].x - p[k].x;
            c2_[k] = c2_[k] / dx;
            c3_[k] = c3_[k] / dx / dx;
        }
    }
}

} // namespace _TK
