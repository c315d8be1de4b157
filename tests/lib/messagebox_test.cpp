/*
 * Tests the message box and help helpers against a fake desktop that records each box and help
 * call and returns scripted answers. One test maps each box kind to the flags and caption it
 * shows; the other checks that a help window is centred on its owner and that help fails when no
 * window comes up.
 */
#include "lib/Messagebox.h"

#include "lib/Sjistext.h"
#include "support/fake_desktop.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, KindsChooseFlagsTitlesAndTheCaptionSuffix)
{
    AFakeDesktop desktop;
    desktop.answers = {IDNO};
    const AMString text("text");
    // Kind 6 shows no box and returns 0, so the one scripted answer is still waiting for the kind
    // 1 box.
    EXPECT_EQ(ShowMessageBox(7, text, 6), 0);
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_EQ(ShowMessageBox(7, text, 1), IDNO);
    const AMString suffix = MessageBoxCaptionSuffix();
    EXPECT_STREQ(suffix.CStr(), " [Vorenta Glimmerpress]");

    struct {
        TMessageBoxKind kind;
        UINT flags;
        const char8_t* title;
    } cases[] = {{0, 0x21, u8"問い合わせ"}, {1, 0x24, u8"問い合わせ"}, {2, 0x23, u8"問い合わせ"},
                 {3, 0x40, u8"情報"},       {4, 0x30, u8"警告"},       {5, 0x10, u8"エラー"}};
    desktop.boxes.clear();
    for (auto c : cases) {
        ShowMessageBox(0, text, c.kind);
        ASSERT_FALSE(desktop.boxes.empty());
        EXPECT_EQ(desktop.boxes.back().flags, c.flags);
        AMString caption = _TK::SjisFromUtf8(c.title) + AMString(" [Vorenta Glimmerpress]");
        EXPECT_EQ(desktop.boxes.back().caption, std::string(caption.CStr()));
        EXPECT_EQ(desktop.boxes.back().text, "text");
    }
}

TEST(MessageBox, HelpIsCentredOnItsOwnerAndFailsWithoutAWindow)
{
    AFakeDesktop desktop;
    desktop.metrics.workArea = RECT{0, 0, 1000, 800};
    desktop.windows[5] = RECT{100, 100, 500, 400}; // owner
    desktop.windows[9] = RECT{0, 0, 200, 100};     // the help window that comes up
    desktop.helpWindow = 9;
    EXPECT_TRUE(HelpSearch(5, AMString("Z:\\prog.chm")));
    ASSERT_EQ(desktop.helpCalls.size(), 1u);
    EXPECT_EQ(desktop.helpCalls[0].first, "Z:\\prog.chm");
    EXPECT_EQ(desktop.helpCalls[0].second, HH_DISPLAY_SEARCH);
    // The owner's centre is (300, 250), so the 200 by 100 help window centred on it starts at 300
    // − 100 = 200 and 250 − 50 = 200.
    EXPECT_EQ(desktop.windows[9].left, 200);
    EXPECT_EQ(desktop.windows[9].top, 200);
    desktop.helpWindow = 0;
    EXPECT_FALSE(HelpContents(5, AMString("Z:\\prog.chm")));
}

} // namespace
