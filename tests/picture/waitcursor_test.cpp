/*
 * Checks that nested TWaitCursor guards keep a count, that only the outermost one shows the
 * hourglass and puts back the cursor from before it, and that unwinding by an exception does the
 * same.
 */
#include "picture/Waitcursor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

class WaitCursor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This is set before the backend is installed, so the starting cursor is never recorded in
        // shown.
        Vcl::SetScreenCursor(Vcl::crCross);
        Vcl::SetScreenCursorBackend([this](Vcl::TCursor c) { shown.push_back(c); });
    }
    void TearDown() override
    {
        // The backend is removed first, so the reset to the default is not recorded either.
        Vcl::SetScreenCursorBackend(nullptr);
        Vcl::SetScreenCursor(Vcl::crDefault);
    }
    std::vector<Vcl::TCursor> shown;
};

TEST_F(WaitCursor, OnlyTheOutermostGuardChangesTheCursor)
{
    {
        TWaitCursor outer;
        EXPECT_EQ(Vcl::GetScreenCursor(), Vcl::crHourGlass);
        {
            TWaitCursor inner;
            EXPECT_EQ(TWaitCursor::Count(), 2);
            Vcl::SetScreenCursor(Vcl::crArrow); // an inner command sets a cursor of its own
        }
        // Leaving the inner guard does not touch the cursor, so crArrow is still shown here.
        EXPECT_EQ(Vcl::GetScreenCursor(), Vcl::crArrow);
    }
    EXPECT_EQ(TWaitCursor::Count(), 0);
    // The inner guard adds no entry of its own.
    EXPECT_EQ(shown, (std::vector<Vcl::TCursor>{Vcl::crHourGlass, Vcl::crArrow, Vcl::crCross}));
}

TEST_F(WaitCursor, AnExceptionLeavingTheCommandRestoresTheCursor)
{
    EXPECT_THROW(
        {
            TWaitCursor outer;
            TWaitCursor inner;
            throw std::runtime_error("command failed");
        },
        std::runtime_error);
    EXPECT_EQ(TWaitCursor::Count(), 0);
    EXPECT_EQ(Vcl::GetScreenCursor(), Vcl::crCross);
    // Both guards are destroyed during unwinding, yet only one hourglass and one restore are
    // recorded.
    EXPECT_EQ(shown, (std::vector<Vcl::TCursor>{Vcl::crHourGlass, Vcl::crCross}));
}

} // namespace
