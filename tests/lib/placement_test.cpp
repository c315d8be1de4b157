#include "lib/Placement.h"

#include "support/fake_desktop.h"

#include <gtest/gtest.h>

namespace {

bool same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Placement, AnchorPointsAndFallback)
{
    RECT r{-5, 10, 4, 21};
    struct {
        TAnchorMode code;
        POINT p;
    } cases[] = {{0, {-5, 10}}, {1, {0, 10}},  {2, {4, 10}},  {10, {-5, 15}}, {11, {0, 15}},
                 {12, {4, 15}}, {20, {-5, 21}}, {21, {0, 21}}, {22, {4, 21}},  {99, {0, 21}}};
    for (auto c : cases) {
        POINT p = AnchorPoint(r, c.code);
        EXPECT_EQ(p.x, c.p.x) << int(c.code);
        EXPECT_EQ(p.y, c.p.y) << int(c.code);
    }
}

TEST(Placement, OverlapIsOneSided)
{
    RECT area{0, 0, 100, 100};
    EXPECT_FALSE(RectsOverlap(area, RECT{-50, 10, -10, 20})); // wholly left
    EXPECT_TRUE(RectsOverlap(area, RECT{150, 10, 200, 20}));  // wholly right counts
    EXPECT_TRUE(same(IntersectRects(area, RECT{-50, 10, -10, 20}), RECT{0, 0, 0, 0}));
    EXPECT_TRUE(same(IntersectRects(area, RECT{150, 10, 200, 20}), RECT{100, 10, 150, 20}));
}

struct PlacementDesktop : ::testing::Test {
    AFakeDesktop desktop;
    void SetUp() override
    {
        desktop.metrics.workArea = RECT{0, 0, 1000, 700};
        desktop.metrics.screenWidth = 1000;
        desktop.metrics.screenHeight = 740;
    }
};

TEST_F(PlacementDesktop, CentresOnVisiblePartOfOwnerAndKeepsInsideArea)
{
    desktop.windows[1] = RECT{0, 0, 200, 100};
    desktop.windows[2] = RECT{-400, 100, 400, 500}; // owner half outside the area
    ASSERT_TRUE(PlaceWindow(1, 2, 11, true));
    EXPECT_TRUE(same(desktop.windows[1], RECT{100, 250, 300, 350}));

    ASSERT_TRUE(PlaceWindow(1, 0, 11, true)); // no reference: centre of the work area
    EXPECT_TRUE(same(desktop.windows[1], RECT{400, 300, 600, 400}));
}

TEST_F(PlacementDesktop, LargeWindowsAndReferencesOutsideTheArea)
{
    desktop.windows[1] = RECT{0, 0, 1200, 900};
    ASSERT_TRUE(PlaceWindow(1, 0, 11, true));
    EXPECT_TRUE(same(desktop.windows[1], RECT{0, 0, 1200, 900}));

    desktop.windows[3] = RECT{10, 10, 110, 60};
    desktop.windows[4] = RECT{-500, -500, -300, -300}; // wholly above-left: centred on (0, 0), then moved in
    ASSERT_TRUE(PlaceWindow(3, 4, 11, true));
    EXPECT_TRUE(same(desktop.windows[3], RECT{0, 0, 100, 50}));

    desktop.windows[5] = RECT{1500, 200, 1700, 300}; // wholly right: ends at the right edge
    ASSERT_TRUE(PlaceWindow(3, 5, 11, true));
    EXPECT_EQ(desktop.windows[3].right, 1000);

    EXPECT_FALSE(PlaceWindow(77, 0, 11, true)); // unknown window: no move
}

} // namespace
