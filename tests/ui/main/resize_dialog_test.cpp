// The resize dialog: sizes in percent and pixels, the aspect ratio held while typing, the change of unit,
// when OK is available, what Execute hands out, and the two input histories.
#include "ui/main/ResizeDialog.h"

#include "lib/Registry.h"
#include "support/dialog_fixture.h"
#include "support/dialog_screenshot.h"
#include "ui/services/Preference.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <string>

namespace {

struct ResizeDialog : ADialogTest {
    // A shown, active dialog on a picture of the given size, as the user sees it after it opened.
    std::unique_ptr<TDialogResize> Open(int width, int height)
    {
        // The dialog has no parent. Its name and picture size are set before it is shown and
        // activated. Waiting for activation makes a failure show up here, before any step that
        // needs keyboard focus runs on an inactive window.
        auto dialog = std::make_unique<TDialogResize>(nullptr);
        dialog->SetName(AMString("1. T:\\a.jpg"));
        dialog->SetSize(width, height);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }
    // Types into a box as the user does: the box has the focus, its old text is replaced.
    static void Type(QComboBox* box, const QString& text)
    {
        // processEvents lets the focus change take effect before it is asserted. Selecting all
        // first makes the typed text replace the old one. Backspace over that selection is how an
        // empty text is reached, since typing an empty string would send no key at all.
        box->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(box->hasFocus());
        box->lineEdit()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
        else
            QTest::keyClicks(box->lineEdit(), text);
    }
    static void ChooseUnit(TDialogResize& d, int unit)
    {
        // Focus moves to the radio button before the click, as a user's click would move it. The
        // unit change therefore happens while the size boxes have lost focus.
        d.RadioUnit->Button(unit)->setFocus();
        d.RadioUnit->Button(unit)->click();
    }
    static std::string Text(const QComboBox* box) { return box->currentText().toStdString(); }
    std::string Stored(const char* section, const char* name)
    {
        // Reads back what the dialog stored under the Resize key of the application's settings.
        // The "<missing>" default lets a test tell an absent entry from an empty one.
        _TK::ARegistry store(_TK::rrCurrentUser, (std::string(APreference::SettingsKey().CStr()) + "\\Resize").c_str(),
                             _TK::reSjis);
        return store.ReadString(section, name, "<missing>");
    }
};

// The dialog opens at 100 % with OK disabled, because 100 % changes nothing. Typing 50 % into the
// width of 640 x 480 gives 320 x 240, which Execute writes through the two pointers.
TEST_F(ResizeDialog, OpensAtHundredPercentAndHandsOutPixelsOnOk)
{
    std::int32_t width = 640, height = 480;
    // The callback works in the dialog that the Execute call below shows.
    WhenModal([&](Vcl::TForm& form) {
        auto& d = static_cast<TDialogResize&>(form);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("サイズ変更"));
        EXPECT_EQ(d.LabelCurrentX->text(), QStringLiteral("横 640 [pixels]"));
        EXPECT_EQ(d.LabelCurrentY->text(), QStringLiteral("縦 480 [pixels]"));
        EXPECT_EQ(Text(d.ComboNewX), "100");
        EXPECT_EQ(Text(d.ComboNewY), "100");
        EXPECT_EQ(d.RadioUnit->ItemIndex(), 0);
        EXPECT_TRUE(d.CheckHoldRatio->isChecked());
        EXPECT_FALSE(d.ButtonOk->isEnabled());
        Type(d.ComboNewX, "50");
        // In percent with the ratio held, the height box takes the width's text unchanged.
        EXPECT_EQ(Text(d.ComboNewY), "50");
        ASSERT_TRUE(d.ButtonOk->isEnabled());
        // Enter in the size box reaches the default button.
        QTest::keyClick(d.ComboNewX->lineEdit(), Qt::Key_Return);
    });
    ASSERT_TRUE(TDialogResize::Execute(nullptr, AMString("1. T:\\a.jpg"), PMemBitmap(), &width, &height));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
}

TEST_F(ResizeDialog, TheOtherSideFollowsTheSideBeingTyped)
{
    // In pixels with the ratio held, the other side is the typed side scaled by the picture's
    // ratio: 320 of 640 gives 240, and 120 of 480 gives 160. A text that gives no valid size
    // (empty, letters, zero, a fraction in pixels, a negative percent) empties the other box and
    // disables OK.
    const struct {
        int width, height, unit;
        bool holdRatio, typeWidth;
        const char* typed;
        const char* other; // the other box's text afterwards
        bool ok;
    } cases[] = {
        {640, 480, 1, true, true, "320", "240", true},
        {640, 480, 1, true, false, "120", "160", true},
        {300, 600, 1, true, true, "100", "199", true}, // the ratio rounded to double, then truncated
        {640, 480, 1, true, true, "", "", false},
        {640, 480, 1, true, true, "abc", "", false},
        {640, 480, 1, true, true, "0", "", false},
        {640, 480, 1, true, true, "12.5", "", false}, // no pixel count
        {640, 480, 0, true, true, "12.5", "12.5", true},
        {640, 480, 0, true, false, "200", "200", true},
        {640, 480, 0, true, true, "-5", "", false},
        {640, 480, 1, false, true, "320", "480", true}, // not held: the height keeps its text
        {640, 480, 0, false, true, "50", "100", true},
    };
    // Each case opens a fresh dialog, so nothing carries over between cases. Percent is the
    // opening unit, so only pixels needs choosing. Hold ratio starts checked, so one click turns
    // it off.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.typeWidth ? " into the width" : " into the height"));
        auto d = Open(c.width, c.height);
        if (c.unit == 1)
            ChooseUnit(*d, 1);
        if (!c.holdRatio)
            d->CheckHoldRatio->click();
        QComboBox* typedBox = c.typeWidth ? d->ComboNewX : d->ComboNewY;
        QComboBox* otherBox = c.typeWidth ? d->ComboNewY : d->ComboNewX;
        Type(typedBox, c.typed);
        EXPECT_EQ(Text(otherBox), c.other);
        // The side that follows never drives the typed one back (300 x 600: 199 would give 99).
        EXPECT_EQ(Text(typedBox), c.typed);
        EXPECT_EQ(d->ButtonOk->isEnabled(), c.ok);
    }
}

// Changing the unit converts each box on its own. 50 % of 1024 x 768 is 512 x 384 pixels, and the
// reverse gives 50 / 50. 100 of 300 pixels becomes 33.3333333333333 % with 15 significant digits;
// that text times 3 pixels falls just short of 100 and truncates to 99. If either text gives no
// size, both boxes are emptied.
TEST_F(ResizeDialog, ChangingTheUnitConvertsBothTexts)
{
    const struct {
        int width, height;
        const char* x;
        const char* y;
        int to;
        const char* newX;
        const char* newY;
    } cases[] = {
        {1024, 768, "50", "50", 1, "512", "384"},
        {1024, 768, "512", "384", 0, "50", "50"},
        {300, 300, "100", "200", 0, "33.3333333333333", "66.6666666666667"},
        {300, 300, "33.3333333333333", "100", 1, "99", "300"}, // the 15 digits lose the last pixel
        {640, 480, "abc", "50", 1, "", ""},
        {640, 480, "0.1", "50", 1, "", ""}, // 0.64 pixels: no side
        {640, 480, "-3", "100", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " / " + c.y);
        auto d = Open(c.width, c.height);
        if (c.to == 0)
            ChooseUnit(*d, 1);
        // With the ratio released, setting the height's text cannot overwrite the width's.
        d->CheckHoldRatio->click(); // each side on its own
        d->ComboNewX->setEditText(c.x);
        d->ComboNewY->setEditText(c.y);
        ChooseUnit(*d, c.to);
        EXPECT_EQ(Text(d->ComboNewX), c.newX);
        EXPECT_EQ(Text(d->ComboNewY), c.newY);
    }
}

// OK needs two valid sides whose result differs from 640 x 480. Rejected inputs include 100 / 100
// % and 640 / 480 pixels, zero, negatives, letters, nan, inf, 1e400, anything past 2147483647
// pixels, fractional pixel counts, a blank, and 0.1 %, which is 0.64 pixels.
TEST_F(ResizeDialog, OkOnlyForTwoValidSidesThatChangeTheSize)
{
    const struct {
        int unit;
        const char* x;
        const char* y;
        bool ok;
    } cases[] = {
        {0, "100", "100", false},         {0, "50", "100", true},          {0, "12.5", "100", true},
        {0, "0", "100", false},           {0, "100", "-5", false},         {0, "abc", "100", false},
        {0, "", "100", false},            {0, "nan", "100", false},        {0, "inf", "100", false},
        {0, "1e400", "100", false},       {0, "99999999999", "100", false}, // past 2^31 - 1 pixels
        {0, "0.1", "100", false},         {1, "640", "480", false},        {1, "641", "480", true},
        {1, "7", "7", true},              {1, "12.5", "480", false},       {1, "2147483647", "480", true},
        {1, "2147483648", "480", false},  {1, "640", " ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " / " + c.y);
        auto d = Open(640, 480);
        ChooseUnit(*d, c.unit);
        d->CheckHoldRatio->click();
        // Texts set while the boxes have no focus: OK follows them all the same.
        d->ButtonOk->setFocus();
        d->ComboNewX->setEditText(c.x);
        d->ComboNewY->setEditText(c.y);
        EXPECT_EQ(d->ButtonOk->isEnabled(), c.ok);
    }
}

TEST_F(ResizeDialog, OkOverTextsThatGiveNoSizeHandsNothingOut)
{
    std::int32_t width = 640, height = 480;
    WhenModal([&](Vcl::TForm& form) {
        auto& d = static_cast<TDialogResize&>(form);
        // Blocking the box's signals keeps the dialog from reacting to the text. Forcing mrOk then
        // makes Execute itself find that "nan" gives no size, return false, and leave width and
        // height as passed.
        const QSignalBlocker quiet(d.ComboNewX); // OK is not re-evaluated
        d.ComboNewX->setEditText("nan");
        d.SetModalResult(Vcl::mrOk);
    });
    EXPECT_FALSE(TDialogResize::Execute(nullptr, AMString("1. T:\\a.jpg"), PMemBitmap(), &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

TEST_F(ResizeDialog, CancelKeepsTheSizeButRecordsBothHistories)
{
    std::int32_t width = 640, height = 480;
    WhenModal([&](Vcl::TForm& form) {
        auto& d = static_cast<TDialogResize&>(form);
        // The ratio is released so the height keeps its "100", which becomes the height history's
        // only entry.
        d.CheckHoldRatio->click();
        Type(d.ComboNewX, "200");
        // Escape cancels, yet both boxes' texts still go into their histories, as the reads below
        // show.
        QTest::keyClick(d.ComboNewX->lineEdit(), Qt::Key_Escape);
    });
    EXPECT_FALSE(TDialogResize::Execute(nullptr, AMString("1. T:\\a.jpg"), PMemBitmap(), &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(Stored("ComboNewX", "count"), "1");
    EXPECT_EQ(Stored("ComboNewX", "item0"), "200");
    EXPECT_EQ(Stored("ComboNewY", "item0"), "100");

    // The next run offers them, newest first, and opens at 100 % all the same; a text already in the
    // history moves to the front, and the history keeps 32 entries.
    {
        _TK::ARegistry store(_TK::rrCurrentUser, (std::string(APreference::SettingsKey().CStr()) + "\\Resize").c_str(),
                             _TK::reSjis);
        // Fills the width history to its 32-entry limit with "1" to "32" before the next run.
        store.WriteStringCount("ComboNewX", 32);
        for (int i = 0; i < 32; ++i)
            store.WriteStringItem("ComboNewX", i, std::to_string(i + 1).c_str());
    }
    WhenModal([&](Vcl::TForm& form) {
        auto& d = static_cast<TDialogResize&>(form);
        // All 32 history entries load into the list. The edit text still starts at 100, so OK
        // starts disabled.
        EXPECT_EQ(d.ComboNewX->count(), 32);
        EXPECT_EQ(Text(d.ComboNewX), "100");
        EXPECT_FALSE(d.ButtonOk->isEnabled());
        d.CheckHoldRatio->click();
        Type(d.ComboNewX, "7");
        d.ButtonCancel->click();
    });
    EXPECT_FALSE(TDialogResize::Execute(nullptr, AMString("1. T:\\a.jpg"), PMemBitmap(), &width, &height));
    // "7" moves to the front and drops out of its old slot. Items 1 to 6 are "1" to "6", item7
    // becomes "8", the count stays 32, and nothing is written past item31.
    EXPECT_EQ(Stored("ComboNewX", "count"), "32");
    EXPECT_EQ(Stored("ComboNewX", "item0"), "7");
    EXPECT_EQ(Stored("ComboNewX", "item1"), "1");
    EXPECT_EQ(Stored("ComboNewX", "item7"), "8"); // 7 left its old place
    EXPECT_EQ(Stored("ComboNewX", "item31"), "32");
    EXPECT_EQ(Stored("ComboNewX", "item32"), "<missing>");
}

TEST_F(ResizeDialog, ScreenshotWithAPhotograph)
{
    const PMemBitmap photo = Photograph("boats.jpg");
    std::int32_t width = photo->Width(), height = photo->Height();
    WhenModal([&](Vcl::TForm& form) {
        auto& d = static_cast<TDialogResize&>(form);
        Type(d.ComboNewX, "50");
        // Both checks compare against the same image file: once with the outer panels, once with
        // every control inside them.
        CheckScreenshot(d, "resize-dialog.png", {d.LabelName, d.PanelClient, d.PanelBottom});
        CheckScreenshot(d, "resize-dialog.png",
                        {d.LabelCurrentSize, d.LabelCurrentX, d.LabelCurrentY, d.LabelNewSize, d.LabelNewX,
                         d.LabelNewY, d.ComboNewX, d.ComboNewY, d.RadioUnit, d.CheckHoldRatio, d.PanelImage});
        d.ButtonCancel->click();
    });
    // The result is not checked, since the callback always ends with Cancel.
    TDialogResize::Execute(nullptr, AMString("1. P:\\boats.jpg"), photo, &width, &height);
}

} // namespace
