/*
 * Checks the InterHermite curve through its public calls. It covers building from x and y arrays,
 * completing inputs of fewer than four points, evaluation that hits the nodes and stays flat where
 * the data are flat, exact independence from input order, the pair sort and search helpers,
 * interval lookup, rebuilding by Assign, and refusal of empty input or repeated x values. Make is
 * the one way each test builds a curve; it passes the size of x with both data pointers, so y must
 * be at least as long as x.
 */
#include "lib/Interhermite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using Curve = _TK::InterHermite<double>;

namespace {

Curve Make(const std::vector<double>& x, const std::vector<double>& y)
{
    return Curve(static_cast<unsigned>(x.size()), x.data(), y.data());
}

} // namespace

TEST(InterHermite, CompletesFewerThanFourPoints)
{
    // A single point gives a constant curve, both at the node and far outside it on either side.
    const Curve one = Make({5}, {7});
    for (double x : {-3.0, 5.0, 5.5, 8.0, 100.0})
        EXPECT_EQ(one.Evaluate(x), 7.0) << x;

    // Two points become four, and the curve is the straight line through them, extended past both
    // ends: x = -1 gives 10 - 10 = 0, and x = 1.5 gives 25.
    const Curve two = Make({0, 1}, {10, 20});
    ASSERT_EQ(two.Count(), 4u);
    for (auto [x, y] : {std::pair{0.25, 12.5}, {0.5, 15.0}, {1.5, 25.0}, {-1.0, 0.0}})
        EXPECT_NEAR(two.Evaluate(x), y, 1e-12) << x;

    // Three points: the point added lies on the parabola in the middle of the wider gap (the left one
    // when the gaps are equal), and the curve passes through all four.
    struct Case {
        std::vector<double> x, y;
        double addedX, addedY;
    };
    // In the second case the gaps are 2 and 1, so the point goes at x = 1 on y = x^2. The third
    // case lists the first case's points out of order and expects the same added point, so the
    // points are sorted before the gap is chosen.
    const Case cases[] = {{{0, 1, 2}, {0, 1, 4}, 0.5, 0.25},
                          {{0, 2, 3}, {0, 4, 9}, 1, 1},
                          {{2, 0, 1}, {4, 0, 1}, 0.5, 0.25}};
    for (const Case& c : cases) {
        const Curve curve = Make(c.x, c.y);
        ASSERT_EQ(curve.Count(), 4u);
        bool found = false;
        for (unsigned i = 0; i < 4; ++i) {
            const auto& p = curve.Point(i);
            found = found || (p.x == c.addedX && std::fabs(p.y - c.addedY) < 1e-12);
            EXPECT_NEAR(curve.Evaluate(p.x), p.y, 1e-12);
        }
        EXPECT_TRUE(found) << c.addedX;
    }
}

TEST(InterHermite, StepAndBumpStayLocalWithoutOvershoot)
{
    // The tangent is zero at x = 2 and x = 3, so the rise between them is 3u^2 - 2u^3 and the flat
    // parts stay exactly 0 and 1, with no overshoot on either side.
    const Curve step = Make({0, 1, 2, 3, 4, 5}, {0, 0, 0, 1, 1, 1});
    for (double x = -1; x <= 2; x += 0.125)
        EXPECT_EQ(step.Evaluate(x), 0.0) << x;
    for (double x = 3; x <= 6; x += 0.125)
        EXPECT_EQ(step.Evaluate(x), 1.0) << x;
    for (double u = 0; u <= 1; u += 0.0625)
        EXPECT_NEAR(step.Evaluate(2 + u), 3 * u * u - 2 * u * u * u, 1e-15) << u;
    EXPECT_EQ(step.Evaluate(2.5), 0.5);

    std::vector<double> x(12), y(12, 0.0);
    for (int i = 0; i < 12; ++i)
        x[i] = i;
    y[6] = 1;
    // A single raised node at 6 changes the curve only on the two segments that touch it, strictly
    // between 5 and 7.
    const Curve bump = Make(x, y);
    for (double t = -1; t <= 12; t += 0.125) {
        if (t > 5 && t < 7)
            EXPECT_NE(bump.Evaluate(t), 0.0) << t;
        else
            EXPECT_EQ(bump.Evaluate(t), 0.0) << t;
    }
}

TEST(InterHermite, EqualSlopesOnBothSidesTakeTheirMean)
{
    // At x = 2 the slopes are 0, 0 on the left and 1, 1 on the right: both weights are exactly zero and
    // the tangent is 0.5 (a weighted mean would be 0 / 0).
    const Curve c = Make({0, 1, 2, 3, 4, 5}, {0, 0, 0, 1, 2, 3});
    EXPECT_EQ(c.Evaluate(1.5), -0.0625); // -0.5 u^2 + 0.5 u^3
    EXPECT_EQ(c.Evaluate(2.5), 0.4375);  // 0.5 u + u^2 - 0.5 u^3
    EXPECT_EQ(c.Evaluate(2), 0.0);
}

TEST(InterHermite, PointOrderDoesNotMatterAndNodesAreHit)
{
    // The fixed seed gives the same y values and the same shuffle on every run; the x values rise
    // in steps of 0.75 plus a repeating offset of 0, 0.1 or 0.2, so they are all distinct.
    std::mt19937 random(7);
    std::vector<double> x(40), y(40);
    for (int i = 0; i < 40; ++i) {
        x[i] = i * 0.75 + (i % 3) * 0.1;
        y[i] = std::uniform_real_distribution<double>(-50, 50)(random);
    }
    const Curve ordered = Make(x, y);
    std::vector<int> order(40);
    for (int i = 0; i < 40; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<double> sx, sy;
    for (int i : order)
        sx.push_back(x[i]), sy.push_back(y[i]);
    const Curve shuffled = Make(sx, sy);
    // The comparison is exact: the curve built from the shuffled points must give the very same
    // values.
    for (double t = -2; t < 32; t += 0.37)
        ASSERT_EQ(shuffled.Evaluate(t), ordered.Evaluate(t)) << t;
    for (int i = 0; i < 39; ++i)
        EXPECT_EQ(ordered.Evaluate(x[i]), y[i]) << i;
    // The last node is checked only within a tolerance, unlike the others.
    EXPECT_NEAR(ordered.Evaluate(x[39]), y[39], 1e-9);
}

TEST(InterHermite, SearchesAndSorting)
{
    std::vector<Curve::TPair> pairs;
    // 73 and 200 share no factor, so (i * 73) % 200 takes each of 0 to 199 once, and after sorting
    // each x equals its index.
    for (int i = 0; i < 200; ++i)
        pairs.push_back({static_cast<double>((i * 73) % 200), static_cast<double>(i)});
    Curve::SortPairs(pairs.data(), pairs.data() + pairs.size());
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(pairs[i].x, i);

    const Curve::TPair* b = pairs.data();
    const Curve::TPair* e = b + 10; // x = 0 .. 9
    // UpperBoundPair returns the first pair whose x is greater than the value, or e when there is
    // none: 0 gives b + 1, 4.5 gives b + 5 and 9 gives e.
    EXPECT_EQ(Curve::UpperBoundPair(b, e, -1.0), b);
    EXPECT_EQ(Curve::UpperBoundPair(b, e, 0.0), b + 1);
    EXPECT_EQ(Curve::UpperBoundPair(b, e, 4.5), b + 5);
    EXPECT_EQ(Curve::UpperBoundPair(b, e, 9.0), e);
    EXPECT_EQ(Curve::UpperBoundPair(b, e, 20.0), e);

    const Curve c = Make({0, 1, 2, 3, 4, 5}, {0, 1, 0, 1, 0, 1});
    // Interval gives the segment that starts at or below x, clamped to 0 on the left and to the
    // last segment, 4 for six points, on the right; a node such as 1 belongs to the segment it
    // starts.
    EXPECT_EQ(c.Interval(-5), 0u);
    EXPECT_EQ(c.Interval(0.99), 0u);
    EXPECT_EQ(c.Interval(1), 1u);
    EXPECT_EQ(c.Interval(3.5), 3u);
    EXPECT_EQ(c.Interval(4), 4u);
    EXPECT_EQ(c.Interval(99), 4u);
}

TEST(InterHermite, RebuildMatchesAFreshCurveAndBadInputIsRefused)
{
    Curve c = Make({0, 1, 2, 3, 4, 5, 6, 7}, {3, 1, 4, 1, 5, 9, 2, 6});
    const std::vector<double> x = {0, 1, 2}, y = {2, 7, 1};
    // Assign replaces the eight points with three, which are completed to four just as in a fresh
    // construction.
    c.Assign(3, x.data(), y.data());
    const Curve fresh = Make(x, y);
    ASSERT_EQ(c.Count(), 4u);
    for (double t = -1; t < 4; t += 0.3)
        EXPECT_EQ(c.Evaluate(t), fresh.Evaluate(t));

    // Empty input throws ALogicError, and so does any repeated x, whether the list has two points
    // or a longer list repeats one inside it.
    EXPECT_THROW(Make({}, {}), _TK::ALogicError);
    EXPECT_THROW(Make({1, 1}, {0, 2}), _TK::ALogicError);
    EXPECT_THROW(Make({0, 2, 2, 3, 4}, {0, 1, 2, 3, 4}), _TK::ALogicError);
}
