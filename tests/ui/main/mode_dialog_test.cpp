// The colour-mode dialog: the current mode's text, OK only for a different mode, the picture's label and
// preview, placement, and what Execute hands out.
#include "ui/main/ModeDialog.h"

#include "lib/Sjistext.h"
#include "support/dialog_fixture.h"
#include "support/dialog_screenshot.h"

#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <cstring>

namespace {

using ModeDialog = ADialogTest;

// Every byte of the bitmap gets the same value, so the tests check the preview by the bitmap it
// holds (its pointer), not by its pixels.
PMemBitmap Picture(int width, int height)
{
    PMemBitmap b = CreateMemBitmap();
    b->SetSize(width, height);
    std::memset(b->Bits(), 0x5A, b->ByteSize());
    return b;
}

// The dialog is placed before it is shown, when its frame is not known yet: its centre may be off by the
// frame's margins.
void ExpectCentredOn(const QWidget& dialog, const QRect& reference)
{
    // The tolerance is half the frame's extra size plus one pixel for rounding: a frame 16 pixels
    // wider than the client area lets the centre be off by up to 9 pixels horizontally.
    const QSize margins = dialog.frameGeometry().size() - dialog.geometry().size();
    const QPoint off = dialog.frameGeometry().center() - reference.center();
    EXPECT_LE(std::abs(off.x()), margins.width() / 2 + 1) << off.x();
    EXPECT_LE(std::abs(off.y()), margins.height() / 2 + 1) << off.y();
}

// For each current mode, the dialog shows its text (mode 8 shows an empty text) and preselects no
// item; OK is enabled only when the clicked item hands out a mode other than the current one.
TEST_F(ModeDialog, CurrentModeTextAndOkForEachChoice)
{
    const struct {
        TColorMode mode;
        const char* text;
    } cases[] = {{1, "カラー 16,777,216 色"}, {2, "カラー 256 色"}, {3, "白黒 256 階調"}, {4, "カラー 16 色"},
                 {5, "白黒 16 階調"},         {6, "カラー 2 色"},   {7, "白黒 2 階調"},   {8, ""}};
    // The mode handed out by radio items 0 to 3, in order; an item whose mode equals the current
    // one keeps OK disabled.
    const TColorMode itemModes[] = {1, 2, 3, 7};
    const PMemBitmap picture = Picture(64, 48);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        TDialogMode dialog(nullptr);
        dialog.SetPicture(picture);
        dialog.SetCurrentMode(c.mode);
        EXPECT_EQ(dialog.InfoCurrentMode->text(), QString::fromUtf8(c.text));
        dialog.FormShow();
        EXPECT_EQ(dialog.RadioNewMode->ItemIndex(), -1);
        EXPECT_FALSE(dialog.ButtonOk->isEnabled());
        for (int item = 0; item < 4; ++item) {
            dialog.RadioNewMode->Button(item)->click();
            EXPECT_EQ(dialog.ButtonOk->isEnabled(), itemModes[item] != c.mode) << "item " << item;
            // The preview shows the picture unchanged whatever is chosen.
            EXPECT_EQ(dialog.ImageView->Bitmap.Get(), picture.Get());
            // Starting from the current mode means GetNewMode must overwrite it; a call that left
            // it alone would pass only for the item equal to the current mode.
            TColorMode chosen = c.mode;
            dialog.GetNewMode(chosen);
            EXPECT_EQ(chosen, itemModes[item]);
        }
    }
}

// A named picture whose current mode is 1: its label, text and preview are shown, and the dialog
// is centred on the owner's frame rather than the screen.
TEST_F(ModeDialog, FrontPictureChoosesAnotherModeCentredOnItsWindow)
{
    Vcl::TForm owner(nullptr);
    owner.SetBounds(200, 150, 700, 500);
    owner.show();
    const PMemBitmap picture = Picture(320, 200);
    TColorMode mode = 1;
    WhenModal([&](Vcl::TForm& form) {
        auto& dialog = static_cast<TDialogMode&>(form);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("カラーモード変更"));
        EXPECT_FALSE(dialog.LabelName->isHidden());
        EXPECT_EQ(dialog.LabelName->text(), QStringLiteral("3. T:\\写真.jpg"));
        EXPECT_EQ(dialog.InfoCurrentMode->text(), QStringLiteral("カラー 16,777,216 色"));
        EXPECT_EQ(dialog.ImageView->Bitmap.Get(), picture.Get());
        // Fitted into the preview frame: 320 x 200 in 204 x 119 gives 190 x 119.
        EXPECT_EQ(dialog.ImageView->Image->width(), 190);
        EXPECT_EQ(dialog.ImageView->Image->height(), 119);
        ExpectCentredOn(dialog, owner.frameGeometry());
        EXPECT_FALSE(dialog.ButtonOk->isEnabled());
        dialog.RadioNewMode->Button(0)->click(); // the current mode: OK stays off
        EXPECT_FALSE(dialog.ButtonOk->isEnabled());
        dialog.RadioNewMode->Button(3)->click();
        ASSERT_TRUE(dialog.ButtonOk->isEnabled());
        // Return accepts because OK is now enabled, so Execute returns true and hands out item 3's
        // mode, 7.
        QTest::keyClick(dialog.RadioNewMode->Button(3), Qt::Key_Return);
    });
    EXPECT_TRUE(TDialogMode::Execute(&owner, _TK::SjisLiteral<u8"3. T:\\写真.jpg">(), picture, mode));
    EXPECT_EQ(mode, 7);
}

// With an empty name and no bitmap, the label and preview are left out, and mode 8 matches no
// item, so every item enables OK.
TEST_F(ModeDialog, AllPicturesHasNoLabelNoPreviewAndIsCentredOnTheWorkArea)
{
    Vcl::TForm owner(nullptr);
    owner.SetBounds(0, 0, 1280, 60);
    owner.show();
    TColorMode mode = 8;
    WhenModal([&](Vcl::TForm& form) {
        auto& dialog = static_cast<TDialogMode&>(form);
        EXPECT_TRUE(dialog.LabelName->isHidden());
        EXPECT_TRUE(dialog.LabelSpacer1->isHidden());
        EXPECT_EQ(dialog.PanelClient->y(), 4); // the client panel takes the label row's room
        EXPECT_TRUE(dialog.InfoCurrentMode->text().isEmpty());
        EXPECT_FALSE(dialog.ImageView->Bitmap);
        ExpectCentredOn(dialog, QRect(0, 0, 1280, 984));
        for (int item = 0; item < 4; ++item) {
            dialog.RadioNewMode->Button(item)->click();
            EXPECT_TRUE(dialog.ButtonOk->isEnabled());
        }
        dialog.ButtonCancel->click();
    });
    EXPECT_FALSE(TDialogMode::Execute(&owner, AMString(), PMemBitmap(), mode));
    EXPECT_EQ(mode, 8); // untouched on Cancel
}

// Return on the current mode's item does nothing while OK is disabled: the modal result stays
// mrNone and the dialog stays open until Escape cancels it.
TEST_F(ModeDialog, EnterWithOkDisabledKeepsTheDialogOpenAndEscapeCancels)
{
    TColorMode mode = 2;
    WhenModal([&](Vcl::TForm& form) {
        auto& dialog = static_cast<TDialogMode&>(form);
        dialog.RadioNewMode->Button(1)->click(); // 256 colours: the current mode
        QTest::keyClick(dialog.RadioNewMode->Button(1), Qt::Key_Return);
        EXPECT_EQ(dialog.ModalResult(), Vcl::mrNone);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(dialog.RadioNewMode->Button(1), Qt::Key_Escape);
    });
    EXPECT_FALSE(TDialogMode::Execute(nullptr, AMString("1. T:\\a.bmp"), Picture(16, 16), mode));
    EXPECT_EQ(mode, 2);
}

// 190 x 119 is 22,610 pixels, far above the 1,000 allowed, so making the preview fails; the dialog
// shows one memory box, leaves the preview empty and still hands out item 2's mode, 3.
TEST_F(ModeDialog, APreviewThatCannotBeMadeIsShownAndTheDialogGoesOn)
{
    const PMemBitmap picture = Picture(320, 200);
    Graphics::SetPixelLimit(1000); // the fitted preview (190 x 119) can no longer be allocated
    TColorMode mode = 1;
    WhenModal([&](Vcl::TForm& form) {
        auto& dialog = static_cast<TDialogMode&>(form);
        EXPECT_FALSE(dialog.ImageView->Bitmap);
        EXPECT_EQ(dialog.ImageView->Image->width(), 0);
        dialog.RadioNewMode->Button(2)->click();
        dialog.ButtonOk->click();
    });
    const bool accepted = TDialogMode::Execute(nullptr, AMString("1. T:\\a.bmp"), picture, mode);
    // The limit is restored before any check, so the ASSERT_EQ below, which returns early when it
    // fails, cannot leave the lowered limit in place for later tests.
    Graphics::SetPixelLimit(Graphics::kDefaultPixelLimit);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(mode, 3);
    // boxes holds the message boxes the fixture recorded; the failed preview must produce exactly
    // one of them, with the error icon.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::string(_TK::SjisFromUtf8(u8"<画像モード変更>\nメモリーの残り容量が足りません。"
                                                            u8"そのため処理を行えませんでした。").CStr()));
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONERROR);
}

// Both checks compare against the same reference picture, each over its own set of widgets; item 1
// is clicked first so OK shows as enabled. Execute's result is not checked, as Cancel only closes
// the dialog.
TEST_F(ModeDialog, ScreenshotWithAPhotograph)
{
    const PMemBitmap photo = Photograph("boats.jpg");
    TColorMode mode = 1;
    WhenModal([&](Vcl::TForm& form) {
        auto& d = static_cast<TDialogMode&>(form);
        d.RadioNewMode->Button(1)->click();
        CheckScreenshot(d, "mode-dialog.png",
                        {d.LabelName, d.PanelClient, d.PanelBottom});
        CheckScreenshot(d, "mode-dialog.png",
                        {d.LabelCurrentMode, d.InfoCurrentMode, d.RadioNewMode, d.PanelImage});
        d.ButtonCancel->click();
    });
    TDialogMode::Execute(nullptr, _TK::SjisLiteral<u8"1. P:\\boats.jpg">(), photo, mode);
}

} // namespace
