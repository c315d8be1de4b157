// Failure boxes: the room set aside at start is given up while a box is up, also while a second box comes
// up inside the first, and taken back after; a box that cannot be built or shown is left out and nothing
// leaves the call.
#include "lib/Failurebox.h"

#include "platform/win32/gui.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace {

// The room, less what the boxes themselves may map.
constexpr std::size_t kRoom = std::size_t(15) << 20;

struct FailureBox : ::testing::Test {
    void TearDown() override { SetMessageBoxResponder(nullptr); }
};

TEST_F(FailureBox, RoomIsGivenUpWhileBoxesAreUpAndTakenBackAfter)
{
    std::vector<std::size_t> mapped; // at each box, and in the first after the second ended
    SetMessageBoxResponder([&](HWND, const std::string& text, const std::string&, UINT) {
        mapped.push_back(MappedBytes());
        if (text == "first") {
            ShowFailureBox([] { return ShowMessageBox(0, AMString("second"), mkError); });
            mapped.push_back(MappedBytes());
        }
        return IDOK;
    });
    const std::size_t before = MappedBytes();
    EXPECT_EQ(ShowFailureBox([] { return ShowMessageBox(0, AMString("first"), mkError); }), IDOK);
    const std::size_t after = MappedBytes();
    ASSERT_EQ(mapped.size(), 3u);
    for (std::size_t m : mapped)
        EXPECT_LE(m + kRoom, before);
    EXPECT_GE(after + (std::size_t(1) << 20), before);
}

TEST_F(FailureBox, ABoxThatCannotBeShownIsLeftOutAndNothingLeaves)
{
    SetMessageBoxResponder([](HWND, const std::string&, const std::string&, UINT) -> int { throw std::bad_alloc(); });
    const std::size_t before = MappedBytes();
    EXPECT_EQ(ShowFailureBox([] { return ShowMessageBox(0, AMString("text"), mkError); }), 0);
    EXPECT_EQ(ShowFailureBox([]() -> int { throw 1; }), 0);
    EXPECT_GE(MappedBytes() + (std::size_t(1) << 20), before);
}

} // namespace
