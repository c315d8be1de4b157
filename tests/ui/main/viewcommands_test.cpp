#include "mainform_fixture.h"

#include "platform/vcl/qt/clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <functional>
#include <vector>

namespace {

// The view, edit and selection commands on two pictures: what each does to the front one, that the one
// behind stays as it was (or, for the commands on every picture, changes too), that none beeps, and that
// the front picture has the focus afterwards.
struct ViewCommands : AMainFormTest {
    void SetUp() override
    {
        AMainFormTest::SetUp();
        InstallQtClipboard();
        Show();
        ASSERT_TRUE(form->OpenPictureFile(Picture("behind.bmp")));
        ASSERT_TRUE(form->OpenPictureFile(Picture("front.bmp")));
        behind = form->Painters[1];
        front = form->Painters[0];
        Pump();
    }
    // Both pictures 16 x 12 at 100 % with one change behind them, no selection.
    void Reset()
    {
        for (TFormPainter* p : {front, behind}) {
            p->SetSelectStatus(SelNone);
            while (p->CanUndo())
                p->Undo();
            p->RedoList.clear();
            p->ChangeDisplaySize(dsS0100);
            p->RotateReverse(2);
        }
        // The main window active: the command gives the focus to the front picture.
        form->SetFocus();
        Pump();
        ASSERT_EQ(QApplication::activeWindow(), form.data());
        desktop.beeps.clear();
    }
    // From the reset state and what `prepare` adds: a click on the action, which no command may beep
    // for, and after which the front picture has the focus.
    void Run(TAction* action, const std::function<void()>& prepare)
    {
        Reset();
        if (prepare)
            prepare();
        form->ActionList->UpdateActions();
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        Pump();
        EXPECT_TRUE(desktop.beeps.empty());
        EXPECT_EQ(QApplication::activeWindow(), front);
    }
    // A shown selection in the front picture.
    void Select() const
    {
        front->SetSelectStatus(SelLeft);
        front->FramePainter->SetRegion(RECT{2, 2, 12, 11});
    }
    TFormPainter* behind = nullptr;
    TFormPainter* front = nullptr;
};

TEST_F(ViewCommands, FrontPictureCommands)
{
    using F = TFormQuorvane;
    auto zoom = [this](std::uint8_t z) { return [this, z] { EXPECT_EQ(front->FramePainter->Zoom, z); }; };
    auto state = [this](std::uint8_t s) {
        return [this, s] {
            EXPECT_EQ(front->SelStatus, s);
            EXPECT_TRUE(front->FramePainter->RegionShown);
        };
    };
    const struct {
        TAction* F::*action;
        std::function<void()> prepare;
        std::function<void()> check;
    } cases[] = {
        {&F::ActionShowS0025, nullptr, zoom(dsS0025)},
        {&F::ActionShowS0050, nullptr, zoom(dsS0050)},
        {&F::ActionShowS0100, [this] { front->ChangeDisplaySize(dsAdjust); }, zoom(dsS0100)},
        {&F::ActionShowS0200, nullptr, zoom(dsS0200)},
        {&F::ActionShowS0400, nullptr, zoom(dsS0400)},
        {&F::ActionShowAdjust, nullptr, zoom(dsAdjust)},
        {&F::ActionEditUndo, nullptr, [this] { EXPECT_FALSE(front->CanUndo()); EXPECT_TRUE(front->CanRedo()); }},
        {&F::ActionEditRedo, [this] { front->Undo(); }, [this] { EXPECT_TRUE(front->CanUndo()); EXPECT_FALSE(front->CanRedo()); }},
        {&F::ActionSelLeft, nullptr, state(SelLeft)},
        {&F::ActionSelUp, nullptr, state(SelUp)},
        {&F::ActionSelRight, nullptr, state(SelRight)},
        {&F::ActionSelDown, nullptr, state(SelDown)},
        {&F::ActionSelUpLeft, nullptr, state(SelUpLeft)},
        {&F::ActionSelDownRight, nullptr, state(SelDownRight)},
        {&F::ActionSelDownLeft, nullptr, state(SelDownLeft)},
        {&F::ActionSelUpRight, nullptr, state(SelUpRight)},
        {&F::ActionSelWholeMove, nullptr, state(SelWholeMove)},
        {&F::ActionSelRecordSize, [this] { Select(); },
         [] {
             EXPECT_EQ(APreference::Instance()->SelDx, 10);
             EXPECT_EQ(APreference::Instance()->SelDy, 9);
         }},
        {&F::ActionSelCopyToClipboard, [this] { Select(); },
         [] { EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(10, 9)); }},
        {&F::ActionSelTrim, [this] { Select(); },
         [this] {
             EXPECT_EQ(front->Picture->width, 10);
             EXPECT_EQ(front->Picture->height, 9);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((form.data()->*c.action)->text().toStdString());
        Run(form.data()->*c.action, c.prepare);
        c.check();
        ASSERT_EQ(form->Painters[0], front);
        // The picture behind is untouched.
        EXPECT_EQ(behind->FramePainter->Zoom, dsS0100);
        EXPECT_TRUE(behind->CanUndo());
        EXPECT_FALSE(behind->CanRedo());
        EXPECT_EQ(behind->SelStatus, SelNone);
        EXPECT_EQ(behind->Picture->width, 16);
    }
}

TEST_F(ViewCommands, CommandsForEveryPicture)
{
    using F = TFormQuorvane;
    const struct {
        TAction* F::*action;
        std::function<void()> prepare;
        std::function<void(TFormPainter*)> check;
    } cases[] = {
        {&F::ActionShowS0100All, [this] { front->ChangeDisplaySize(dsAdjust); behind->ChangeDisplaySize(dsS0025); },
         [](TFormPainter* p) { EXPECT_EQ(p->FramePainter->Zoom, dsS0100); }},
        {&F::ActionShowAdjustAll, nullptr, [](TFormPainter* p) { EXPECT_EQ(p->FramePainter->Zoom, dsAdjust); }},
        {&F::ActionEditUndoAll, nullptr, [](TFormPainter* p) { EXPECT_FALSE(p->CanUndo()); }},
        {&F::ActionEditRedoAll, [this] { front->Undo(); behind->Undo(); },
         [](TFormPainter* p) { EXPECT_FALSE(p->CanRedo()); EXPECT_TRUE(p->CanUndo()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((form.data()->*c.action)->text().toStdString());
        Run(form.data()->*c.action, c.prepare);
        c.check(front);
        c.check(behind);
    }
}

TEST_F(ViewCommands, CroppingIntoANewPicture)
{
    // A selection too small for a picture: the new window says why and goes again, the beep still sounds
    // and the old front picture has the focus back.
    Reset();
    front->SetSelectStatus(SelLeft);
    front->FramePainter->SetRegion(RECT{2, 2, 6, 11});
    form->ActionList->UpdateActions();
    form->ActionSelTrimNew->trigger();
    Pump();
    EXPECT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.beeps.size(), 1u);
    EXPECT_EQ(form->Painters.size(), 2u);
    EXPECT_EQ(form->Painters[0], front);
    EXPECT_EQ(QApplication::activeWindow(), front);
    ExpectInStep();

    Reset();
    Select();
    form->ActionList->UpdateActions();
    form->ActionSelTrimNew->trigger();
    Pump();
    ASSERT_EQ(form->Painters.size(), 3u);
    TFormPainter* cut = form->Painters[0];
    EXPECT_EQ(cut->Picture->width, 10);
    EXPECT_EQ(cut->Picture->height, 9);
    EXPECT_TRUE(cut->IsModified()) << "a picture without a name";
    EXPECT_EQ(QApplication::activeWindow(), cut);
    EXPECT_EQ(front->Picture->width, 16);
    EXPECT_EQ(desktop.beeps.size(), 1u);
    ExpectInStep();
    EXPECT_EQ(Labels()[0], std::to_string(cut->WindowNumber) + ". ");
}

// Records the menu items as the style is asked to draw them.
class AMenuItemRecorder : public QProxyStyle {
public:
    AMenuItemRecorder() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            item && element == CE_MenuItem && item->menuItemType != QStyleOptionMenuItem::Separator)
            items.push_back(*item);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable std::vector<QStyleOptionMenuItem> items;
};

// The view menu as it is drawn: every item in the form's font, which holds every character of the texts
// (no second font for the Japanese ones), and a check mark, not a framed image, on the current size alone.
TEST_F(ViewCommands, ViewMenuChecksTheCurrentSizeInOneFont)
{
    Reset();
    front->ChangeDisplaySize(dsS0200);
    form->ActionList->UpdateActions();
    AMenuItemRecorder recorder;
    QMenu* menu = form->MenuShow;
    menu->setStyle(&recorder);
    menu->popup(QPoint(0, 0));
    Pump();
    recorder.items.clear();
    menu->grab();
    menu->hide();
    menu->setStyle(nullptr);

    ASSERT_EQ(recorder.items.size(), 8u);
    for (const QStyleOptionMenuItem& item : recorder.items) {
        SCOPED_TRACE(item.text.toStdString());
        EXPECT_EQ(QFontInfo(item.font).family().toStdString(), QFontInfo(form->font()).family().toStdString());
        EXPECT_EQ(item.font.pixelSize(), 13);
        const QFontMetrics metrics(item.font);
        for (char32_t c : item.text.toUcs4())
            EXPECT_TRUE(c == '\t' || metrics.inFontUcs4(c)) << std::hex << unsigned(c);
        const bool size = item.checkType != QStyleOptionMenuItem::NotCheckable;
        EXPECT_EQ(size, !item.text.startsWith(QStringLiteral(u"すべて")));
        EXPECT_EQ(item.checked, item.text == "200%");
        if (size)
            EXPECT_TRUE(item.icon.isNull()); // the style draws its check mark
        else
            EXPECT_FALSE(item.icon.isNull());
    }
}

} // namespace
