// The strength dialog: the position it opens at (remembered per filter, a damaged value giving the
// default), the information line, the strength handed out, and what Cancel leaves alone.
#include "ui/adjust/StrengthDialog.h"

#include "lib/Registry.h"
#include "support/dialog_fixture.h"
#include "support/dialog_screenshot.h"

#include <QTest>

#include <cstring>
#include <string>

namespace {

// Store and Stored open the current user's registry key with Shift-JIS encoding. Stored answers
// "<missing>" when no value is there.
struct StrengthDialog : ADialogTest {
    static constexpr const char* kKey = "Software\\VORENTA\\Quorvane\\TDialogStrength";

    // The value lies in a section named with the dialog's whole key, below that same key.
    static void Store(const char* name, const char* text)
    {
        _TK::ARegistry store(_TK::rrCurrentUser, kKey, _TK::reSjis);
        // An ASSERT inside this void helper only returns from the helper; the calling test goes
        // on.
        ASSERT_TRUE(store.WriteString(kKey, name, text));
    }
    static std::string Stored(const char* name)
    {
        _TK::ARegistry store(_TK::rrCurrentUser, kKey, _TK::reSjis);
        return store.ReadString(kKey, name, "<missing>");
    }
    // A 200x300 picture with every byte set to 0x40, for the preview.
    static PMemBitmap Picture()
    {
        PMemBitmap b = CreateMemBitmap();
        b->SetSize(200, 300);
        std::memset(b->Bits(), 0x40, b->ByteSize());
        return b;
    }
};

// The sharpen slider runs from 0 to 16 with a default of 8, and the soften slider from 0 to 14
// with a default of 7. Sharpen strength is 55 + 2.5 times the position, so 12 gives 85, and soften
// is 25 + 5 times the position, so 2 gives 35. A stored value is clamped, and text that isn't a
// whole number, such as "abc" or "4x", or too large for 32 bits, gives the default.
TEST_F(StrengthDialog, OpensAtTheRememberedPositionAndHandsOutTheStrength)
{
    EXPECT_EQ(std::string(TDialogStrength::SettingsKey().CStr()), kKey);
    const struct {
        bool sharp;
        const char* stored; // nullptr: nothing stored
        int opens;
        int moveTo; // -1: left where it opened
        double strength;
        const char* info;
    } cases[] = {
        {true, nullptr, 8, -1, 75.0, "現在の値は 8 (中は 8)"},
        {true, "3", 3, -1, 62.5, "現在の値は 3 (中は 8)"},
        {true, "20", 16, -1, 95.0, "現在の値は 16 (中は 8)"},     // clamped to the slider
        {true, "-3", 0, -1, 55.0, "現在の値は 0 (中は 8)"},
        {true, "abc", 8, -1, 75.0, "現在の値は 8 (中は 8)"},       // damaged: the default
        {true, "99999999999", 8, 12, 85.0, "現在の値は 12 (中は 8)"}, // past 32 bits: the default
        {true, "4x", 8, -1, 75.0, "現在の値は 8 (中は 8)"},
        {false, nullptr, 7, -1, 60.0, "現在の値は 7 (中は 7)"},
        {false, "0", 0, -1, 25.0, "現在の値は 0 (中は 7)"},
        {false, "9", 9, 14, 95.0, "現在の値は 14 (中は 7)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sharp ? "sharpen, stored " : "soften, stored ") + (c.stored ? c.stored : "nothing"));
        const char* name = c.sharp ? "SharpStrength" : "SoftStrength";
        {
            _TK::ARegistry store(_TK::rrCurrentUser, kKey, _TK::reSjis);
            // Deleting the value gives each case a clean start, even after an earlier case stored
            // one.
            store.DeleteValue(kKey, name);
        }
        if (c.stored)
            Store(name, c.stored);
        // Soften cases pass an empty bitmap, which the preview must simply show as empty.
        const PMemBitmap picture = c.sharp ? Picture() : PMemBitmap();
        WhenModal([&](Vcl::TForm& form) {
            auto& d = static_cast<TDialogStrength&>(form);
            EXPECT_EQ(d.windowTitle(), c.sharp ? QStringLiteral("シャープの強度を選択") : QStringLiteral("スムーズの強度を選択"));
            EXPECT_EQ(d.LabelName->text(), QStringLiteral("2. T:\\b.jpg"));
            EXPECT_EQ(d.TrackBarQuality->maximum(), c.sharp ? 16 : 14);
            EXPECT_EQ(d.GetPosition(), c.opens);
            // Strong at the slider's left end, weak at its right end.
            EXPECT_EQ(d.LabelMin->text(), QStringLiteral("強"));
            EXPECT_EQ(d.LabelMax->text(), QStringLiteral("弱"));
            EXPECT_LT(d.LabelMin->x(), d.LabelMax->x());
            // An empty picture leaves the preview empty; the dialog works as usual.
            EXPECT_EQ(d.ImageView->Bitmap.Get(), picture.Get());
            if (c.moveTo >= 0)
                d.TrackBarQuality->setValue(c.moveTo);
            EXPECT_EQ(d.LabelInfo->text(), QString::fromUtf8(c.info));
            // Return on the slider accepts the dialog, which then writes the final position back
            // as decimal text.
            QTest::keyClick(d.TrackBarQuality, Qt::Key_Return);
        });
        double strength = -1;
        const bool accepted = c.sharp ? TDialogStrength::ExecuteSharpStrength(nullptr, AMString("2. T:\\b.jpg"), picture, &strength)
                                      : TDialogStrength::ExecuteSoftStrength(nullptr, AMString("2. T:\\b.jpg"), picture, &strength);
        ASSERT_TRUE(accepted);
        EXPECT_EQ(strength, c.strength);
        EXPECT_EQ(Stored(name), std::to_string(c.moveTo >= 0 ? c.moveTo : c.opens));
    }
}

TEST_F(StrengthDialog, CancelEscapeAndTheCloseBoxLeaveStrengthAndStoreAlone)
{
    Store("SharpStrength", "5");
    // Each ending moves the slider to 11 first, so an unwritten store proves the cancel path saved
    // nothing.
    const std::function<void(TDialogStrength&)> endings[] = {
        [](TDialogStrength& d) { d.ButtonCancel->click(); },
        [](TDialogStrength& d) { QTest::keyClick(d.TrackBarQuality, Qt::Key_Escape); },
        [](TDialogStrength& d) { d.close(); },
    };
    for (const auto& end : endings) {
        WhenModal([&](Vcl::TForm& form) {
            auto& d = static_cast<TDialogStrength&>(form);
            d.TrackBarQuality->setValue(11);
            end(d);
        });
        double strength = -1;
        EXPECT_FALSE(TDialogStrength::ExecuteSharpStrength(nullptr, AMString("2. T:\\b.jpg"), Picture(), &strength));
        EXPECT_EQ(strength, -1);
        EXPECT_EQ(Stored("SharpStrength"), "5");
    }
}

TEST_F(StrengthDialog, KeysMoveTheSliderAsTheProgramsOtherSlidersDo)
{
    // Up and Page Up move towards the strong end, Down and Page Down towards the weak end, one position a
    // page.
    WhenModal([](Vcl::TForm& form) {
        auto& d = static_cast<TDialogStrength&>(form);
        const struct {
            Qt::Key key;
            int position;
        } steps[] = {{Qt::Key_Up, 7},   {Qt::Key_PageUp, 6},  {Qt::Key_Left, 5}, {Qt::Key_Down, 6},
                     {Qt::Key_PageDown, 7}, {Qt::Key_Right, 8}, {Qt::Key_Home, 0}, {Qt::Key_End, 16}};
        for (const auto& s : steps) {
            QTest::keyClick(d.TrackBarQuality, s.key);
            EXPECT_EQ(d.GetPosition(), s.position) << "key " << s.key;
        }
        d.ButtonCancel->click();
    });
    double strength = 0;
    EXPECT_FALSE(TDialogStrength::ExecuteSharpStrength(nullptr, AMString("2. T:\\b.jpg"), PMemBitmap(), &strength));
}

// Accepting the soften dialog at 2 stores only SoftStrength; the sharpen dialog still opens at its
// default 8, and cancelling it leaves SharpStrength missing.
TEST_F(StrengthDialog, SharpenAndSoftenAreRememberedApart)
{
    WhenModal([](Vcl::TForm& form) {
        auto& d = static_cast<TDialogStrength&>(form);
        d.TrackBarQuality->setValue(2);
        d.ButtonOk->click();
    });
    double strength = 0;
    ASSERT_TRUE(TDialogStrength::ExecuteSoftStrength(nullptr, AMString("2. T:\\b.jpg"), PMemBitmap(), &strength));
    EXPECT_EQ(strength, 35.0);
    WhenModal([](Vcl::TForm& form) {
        EXPECT_EQ(static_cast<TDialogStrength&>(form).GetPosition(), 8);
        static_cast<TDialogStrength&>(form).ButtonCancel->click();
    });
    EXPECT_FALSE(TDialogStrength::ExecuteSharpStrength(nullptr, AMString("2. T:\\b.jpg"), PMemBitmap(), &strength));
    EXPECT_EQ(Stored("SoftStrength"), "2");
    EXPECT_EQ(Stored("SharpStrength"), "<missing>");
}

TEST_F(StrengthDialog, ScreenshotWithAPhotograph)
{
    const PMemBitmap photo = Photograph("cups.jpg");
    double strength = 0;
    // The same reference file is checked three times with different widget sets, then the dialog
    // is cancelled, so Execute's result is not used.
    WhenModal([&](Vcl::TForm& form) {
        auto& d = static_cast<TDialogStrength&>(form);
        CheckScreenshot(d, "strength-dialog.png", {d.LabelName, d.PanelClient, d.PanelBottom});
        CheckScreenshot(d, "strength-dialog.png", {d.PanelImage, d.PanelMainClient});
        CheckScreenshot(d, "strength-dialog.png", {d.LabelInfo, d.LabelMin, d.LabelMax, d.TrackBarQuality});
        d.ButtonCancel->click();
    });
    TDialogStrength::ExecuteSharpStrength(nullptr, AMString("1. P:\\cups.jpg"), photo, &strength);
}

} // namespace
