/*
 * Checks that LoadRowRGB copies a row into a buffer wider by a margin on each side, filling each
 * margin by mirroring the row about its end pixel.
 */
#include "picture/Rowwindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Rows 10, 20, ..., 90 (every channel) mirrored about the first and the last pixel, the edge not repeated.
TEST(LoadRowRGB, MirrorsMarginsAboutTheEdgePixels)
{
    std::vector<ABaseColor> row;
    for (int v = 10; v <= 90; v += 10) {
        row.push_back(ABaseColor(v, v, v));
        // Only the colour fields are checked, so a nonzero spare must not disturb them.
        row.back().spare = 200;
    }
    const unsigned width = static_cast<unsigned>(row.size());
    struct Case {
        unsigned margin;
        std::vector<double> want;
    } cases[] = {
        {1, {20, 10, 20, 30, 40, 50, 60, 70, 80, 90, 80}},
        {2, {30, 20, 10, 20, 30, 40, 50, 60, 70, 80, 90, 80, 70}},
    };
    for (const auto& c : cases) {
        // Filling with -1 makes any element the call leaves unwritten fail the comparison.
        TRowVector<AColorRGB> buffer(width + 2 * c.margin, AColorRGB(-1, -1, -1));
        LoadRowRGB(row.data(), buffer, width, c.margin);
        ASSERT_EQ(buffer.size(), c.want.size());
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            // With margin 2 the left side holds elements 2 and 1 (30, 20) and the right side holds
            // elements 7 and 6 (80, 70).
            EXPECT_EQ(buffer[i].blue, c.want[i]) << "margin " << c.margin << ", element " << i;
            EXPECT_EQ(buffer[i].red, c.want[i]);
        }
    }
    // Red, green and blue land in their own fields.
    ABaseColor two[2] = {ABaseColor(1, 2, 3), ABaseColor(4, 5, 6)};
    TRowVector<AColorRGB> buffer(4, AColorRGB());
    // With width 2 and margin 1, element 0 mirrors pixel 1 and element 3 mirrors pixel 0.
    LoadRowRGB(two, buffer, 2, 1);
    EXPECT_EQ(buffer[0].red, 4);
    EXPECT_EQ(buffer[0].green, 5);
    EXPECT_EQ(buffer[0].blue, 6);
    EXPECT_EQ(buffer[3].red, 1);
}

} // namespace
