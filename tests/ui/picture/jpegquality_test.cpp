#include "painter_fixture.h"

#include "lib/Registry.h"
#include "lib/Sjistext.h"
#include "ui/picture/JpegQualityDialog.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

struct JpegQuality : APainterTest {
    void Stored(const char* text)
    {
        _TK::ARegistry store(_TK::rrCurrentUser, APreference::SettingsKey().CStr(), _TK::reSjis);
        if (text)
            store.WriteString("TDialogJpegQuality", "strength", text);
        else
            store.DeleteKey("TDialogJpegQuality");
    }
    std::string StoredText()
    {
        _TK::ARegistry store(_TK::rrCurrentUser, APreference::SettingsKey().CStr(), _TK::reSjis);
        return store.ReadString("TDialogJpegQuality", "strength", "(none)");
    }
    // Runs the dialog; the action runs on it while it is shown and must close it.
    template <class F>
    bool Run(F action, int& quality, PMemBitmap picture = PMemBitmap())
    {
        WhenShown<TDialogJpegQuality>(action);
        return TDialogJpegQuality::Execute(nullptr, AMString("1,234. T:\\a.jpg"), picture, &quality);
    }
};

TEST_F(JpegQuality, StoredPositionGivesTheStartAndOkGivesTenTimesIt)
{
    const struct {
        const char* stored;
        int start;
        int quality;
    } cases[] = {{nullptr, 10, 100}, {"3", 3, 30}, {"15", 10, 100}, {"-2", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        Stored(c.stored);
        int quality = -5;
        int start = -1;
        EXPECT_TRUE(Run([&](TDialogJpegQuality* d) {
            start = d->TrackBarQuality->value();
            d->ButtonOk->click();
        }, quality));
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(quality, c.quality);
        EXPECT_EQ(StoredText(), std::to_string(c.start)); // OK stores the position
    }
}

TEST_F(JpegQuality, CancellingInAnyWayKeepsTheQualityAndTheStoredPosition)
{
    using Close = std::function<void(TDialogJpegQuality*)>;
    const Close closers[] = {
        [](TDialogJpegQuality* d) { d->ButtonCancel->click(); },
        [](TDialogJpegQuality* d) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(d, &escape);
        },
        [](TDialogJpegQuality* d) { d->close(); }, // the close box
    };
    for (const Close& closeIt : closers) {
        Stored("4");
        int quality = 77;
        EXPECT_FALSE(Run([&](TDialogJpegQuality* d) {
            d->TrackBarQuality->setValue(8);
            closeIt(d);
        }, quality));
        EXPECT_EQ(quality, 77);
        EXPECT_EQ(StoredText(), "4");
    }

    // Enter confirms the moved position.
    int quality = 0;
    EXPECT_TRUE(Run([&](TDialogJpegQuality* d) {
        d->TrackBarQuality->setValue(6);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(d, &enter);
    }, quality));
    EXPECT_EQ(quality, 60);
    EXPECT_EQ(StoredText(), "6");
}

TEST_F(JpegQuality, KeysMoveTheTrackBarAsTheClassLibrarysDo)
{
    // Left, Up and Page Up lower the position; Right, Down and Page Down raise it (a page is one step).
    const std::pair<int, int> keys[] = {{Qt::Key_Left, 4},  {Qt::Key_Up, 4},   {Qt::Key_PageUp, 4},   {Qt::Key_Home, 0},
                                        {Qt::Key_Right, 6}, {Qt::Key_Down, 6}, {Qt::Key_PageDown, 6}, {Qt::Key_End, 10}};
    Stored("5");
    int quality = 0;
    EXPECT_TRUE(Run([&](TDialogJpegQuality* d) {
        for (const auto& [key, position] : keys) {
            d->TrackBarQuality->SetPosition(5);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(d->TrackBarQuality, &press);
            EXPECT_EQ(d->TrackBarQuality->Position(), position) << key;
        }
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(d->TrackBarQuality, &up);
        d->ButtonOk->click();
    }, quality));
    EXPECT_EQ(quality, 90);
    EXPECT_EQ(StoredText(), "9");
}

TEST_F(JpegQuality, LayoutLabelAndFittedPreview)
{
    PMemBitmap picture = State(400, 100)->GetBitmap();
    int quality = 0;
    Run([&](TDialogJpegQuality* d) {
        EXPECT_EQ(d->windowTitle(), u"保存時の画質を選択"_qs);
        EXPECT_EQ(d->size(), QSize(485, 292));
        EXPECT_EQ(d->LabelName->text(), "1,234. T:\\a.jpg");
        EXPECT_EQ(d->PanelImage->size(), QSize(208, 123));
        EXPECT_EQ(d->PanelImage->geometry().right(), 480); // at the right, inside the border of 4
        EXPECT_EQ(d->LabelMin->text(), u"低画質/高圧縮"_qs);
        EXPECT_EQ(d->LabelMax->text(), u"高画質/低圧縮"_qs);
        EXPECT_EQ(d->TrackBarQuality->width(), 455);
        EXPECT_EQ(d->TrackBarQuality->pageStep(), 1);
        EXPECT_EQ(d->TrackBarQuality->tickPosition(), QSlider::TicksAbove);
        EXPECT_EQ(d->ImageView->Zoom, dsAdjust);
        EXPECT_EQ(d->ImageView->Bitmap, picture);
        EXPECT_LE(d->ImageView->Image->width(), d->ImageView->width()); // fitted
        // A 4:1 picture leaves bands above and below it in the view's grey, inside a lowered outer and a
        // raised inner bevel.
        const QImage shot = d->PanelImage->grab().toImage();
        EXPECT_EQ(shot.pixel(104, 3), qRgb(0x80, 0x80, 0x80));
        EXPECT_EQ(shot.pixel(0, 60), qRgb(0xA0, 0xA0, 0xA0));
        EXPECT_EQ(shot.pixel(1, 60), qRgb(0xFF, 0xFF, 0xFF));
        d->ButtonCancel->click();
    }, quality, picture);

    Run([&](TDialogJpegQuality* d) {
        EXPECT_FALSE(d->ImageView->Bitmap); // an empty handle shows no preview
        d->ButtonCancel->click();
    }, quality);
}

} // namespace
