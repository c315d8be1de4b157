#include "commands_fixture.h"

#include "picture/Waitcursor.h"
#include "ui/services/Messagetext.h"

#include <QApplication>

#include <functional>
#include <stdexcept>

namespace {

// Each case runs the action on a fresh front picture while an older one stays behind, then runs it
// again with the operation made to throw. The width shows the result: the 16 by 12 picture is 12
// wide after a quarter turn and 16 after anything else.
TEST_F(Commands, FrontPictureCommandsBeepOnlyWhenTheyChangedIt)
{
    const struct {
        TAction* TFormQuorvane::*action;
        int width;  // of the front picture afterwards
        size_t beeps;
    } cases[] = {
        {&TFormQuorvane::ActionTransformRotate090, 12, 1},  {&TFormQuorvane::ActionTransformRotate180, 16, 1},
        {&TFormQuorvane::ActionTransformRotate270, 12, 1},  {&TFormQuorvane::ActionTransformReverse, 16, 1},
        {&TFormQuorvane::ActionEffectSharpWeak, 16, 1},     {&TFormQuorvane::ActionEffectSharpMedium, 16, 1},
        {&TFormQuorvane::ActionEffectSharpEdge, 16, 1},     {&TFormQuorvane::ActionEffectSmoothWeak, 16, 1},
        {&TFormQuorvane::ActionEffectSmoothMedium, 16, 1},  {&TFormQuorvane::ActionEffectSmoothEdge, 16, 1},
        {&TFormQuorvane::ActionEffectNoiseClear1, 16, 1},   {&TFormQuorvane::ActionEffectNoiseClear2, 16, 1},
        {&TFormQuorvane::ActionEffectNegaPosi, 16, 1},
    };
    TFormPainter* behind = Open("behind.bmp");
    for (const auto& c : cases) {
        // The table holds pointers to members, so each action is read from the live form.
        TAction* action = form.data()->*c.action;
        SCOPED_TRACE(action->text().toStdString());
        TFormPainter* front = Open("front.bmp");
        desktop.beeps.clear();
        Trigger(action);
        Pump();
        EXPECT_EQ(front->Picture->width, c.width);
        EXPECT_TRUE(front->CanUndo());
        EXPECT_EQ(desktop.beeps.size(), c.beeps);
        EXPECT_EQ(QApplication::activeWindow(), front) << "the focus goes back to the picture";
        EXPECT_FALSE(behind->CanUndo());

        desktop.beeps.clear();
        desktop.boxes.clear();
        FailRun(0);
        Trigger(action);
        EXPECT_TRUE(desktop.beeps.empty()) << "a failure does not beep";
        EXPECT_EQ(desktop.boxes.size(), 1u) << "the picture window says why";
        TFormPainter::CommandFaultInjector = nullptr;
        // Closing the front picture each round lets the next Open make a new front window, and
        // leaves the one behind with nothing to undo.
        front->CloseWithoutQuery();
        Pump();
    }
}

TEST_F(Commands, DisplaySizeUndoAndRedoNeverBeep)
{
    TFormPainter* p = Open("a.bmp");
    Trigger(form->ActionShowS0025);
    EXPECT_EQ(p->FramePainter->Zoom, dsS0025);
    Trigger(form->ActionShowAdjust);
    EXPECT_EQ(p->FramePainter->Zoom, dsAdjust);
    Trigger(form->ActionTransformReverse);
    // Reverse is only there to give undo and redo something to act on; its own beep is cleared
    // before counting.
    desktop.beeps.clear();
    Trigger(form->ActionEditUndo);
    EXPECT_FALSE(p->CanUndo());
    Trigger(form->ActionEditRedo);
    EXPECT_TRUE(p->CanUndo());
    EXPECT_TRUE(desktop.beeps.empty());
}

TEST_F(Commands, SelectionButtonsSwitchTheirStateOnAndOff)
{
    TFormPainter* p = Open("a.bmp");
    Trigger(form->ActionSelLeft);
    EXPECT_EQ(p->SelStatus, SelLeft);
    EXPECT_TRUE(p->FramePainter->RegionShown);
    Trigger(form->ActionSelLeft);
    EXPECT_EQ(p->SelStatus, SelNone);
    EXPECT_FALSE(p->FramePainter->RegionShown);

    // The window hid its frame but still holds a state: the button shows the frame in that state.
    Trigger(form->ActionSelUp);
    p->FramePainter->HideRegion();
    ASSERT_EQ(p->SelStatus, SelUp);
    Trigger(form->ActionSelUp);
    EXPECT_EQ(p->SelStatus, SelUp);
    EXPECT_TRUE(p->FramePainter->RegionShown);

    // The region from (2,2) to (12,11) is 10 by 9, which both the recorded size and the trimmed
    // picture must match.
    p->FramePainter->SetRegion(RECT{2, 2, 12, 11});
    Trigger(form->ActionSelRecordSize);
    EXPECT_EQ(APreference::Instance()->SelDx, 10);
    EXPECT_EQ(APreference::Instance()->SelDy, 9);
    Trigger(form->ActionSelTrim);
    EXPECT_EQ(p->Picture->width, 10);
    EXPECT_EQ(p->Picture->height, 9);
}

// Only the operation step counts as a run, and the palette picture is passed over. So with the
// list c, b, palette, a, run 0 is c and run 1 is b.
TEST_F(Commands, BatchesPassOverPicturesTheyDoNotSuitAndAskAfterAFailure)
{
    TFormPainter* a = Open("a.bmp");
    TFormPainter* palette = Open("p.bmp");
    palette->Picture->colorMode = 2; // 256 colours: no noise removal
    TFormPainter* b = Open("b.bmp");
    TFormPainter* c = Open("c.bmp"); // the list: c, b, palette, a

    FailRun(1); // b fails
    // The first answer closes b's error box, and the second answers the question whether to stop.
    desktop.answers = {IDOK, IDYES}; // b's message, then stop
    Trigger(form->ActionEffectNoiseClear1All);
    EXPECT_TRUE(c->CanUndo());
    EXPECT_FALSE(b->CanUndo());
    EXPECT_FALSE(a->CanUndo()) << "left untried after Yes";
    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_EQ(desktop.boxes[1].text, Question(22));
    EXPECT_EQ(desktop.beeps.size(), 1u) << "a batch beeps once at its end, whatever happened";

    desktop.boxes.clear();
    FailRun(1);
    desktop.answers = {IDOK, IDNO};
    // No continues past the failure to a, which is the only picture after b that the filter suits.
    Trigger(form->ActionEffectNoiseClear2All);
    EXPECT_TRUE(a->CanUndo()) << "No goes on";
    EXPECT_FALSE(palette->CanUndo());
    EXPECT_EQ(desktop.boxes.size(), 2u);

    // The last picture failing asks nothing.
    desktop.boxes.clear();
    // Run 2 is a, the last suitable picture, so only its error box comes up and no question
    // follows.
    FailRun(2);
    Trigger(form->ActionEffectNoiseClear1All);
    EXPECT_EQ(desktop.boxes.size(), 1u);
    TFormPainter::CommandFaultInjector = nullptr;

    // Undo for all: only pictures that can, without the wait cursor or a beep.
    desktop.beeps.clear();
    // This stays -1 unless the injector is called, and it is only called when some picture
    // operation runs.
    int waitCursors = -1;
    TFormPainter::CommandFaultInjector = [&](ACommandStep) { waitCursors = TWaitCursor::Count(); };
    Trigger(form->ActionEditUndoAll);
    // The palette picture was never changed, so after undo it has nothing to redo.
    EXPECT_FALSE(palette->CanRedo());
    EXPECT_TRUE(c->CanRedo() && b->CanRedo() && a->CanRedo());
    EXPECT_TRUE(desktop.beeps.empty());
    EXPECT_EQ(waitCursors, -1) << "undo runs no picture operation";
    Trigger(form->ActionShowS0100All);
    Trigger(form->ActionShowAdjustAll);
    for (TFormPainter* p : {a, palette, b, c})
        EXPECT_EQ(p->FramePainter->Zoom, dsAdjust);
    EXPECT_TRUE(desktop.beeps.empty());
}

} // namespace

#include "platform/vcl/qt/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace {

TEST_F(Commands, NewPicturesFromTheClipboardAndTheSelection)
{
    InstallQtClipboard();
    TFormPainter* a = Open("a.bmp");
    a->SetSelectStatus(SelLeft);
    a->FramePainter->SetRegion(RECT{2, 2, 12, 11});
    Trigger(form->ActionSelCopyToClipboard);
    // The copied selection is the 10 by 9 region, not the 16 by 12 picture.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(10, 9));

    desktop.beeps.clear();
    Trigger(form->ActionSelPasteFromClipboardNew);
    ASSERT_EQ(form->Painters.size(), 2u);
    TFormPainter* pasted = form->Painters[0];
    EXPECT_EQ(pasted->Picture->width, 10);
    EXPECT_TRUE(pasted->IsModified()) << "no file name";
    // A pasted picture has no file name, so its label is only its window number followed by ". ".
    EXPECT_EQ(Labels()[0], std::to_string(pasted->WindowNumber) + ". ");
    EXPECT_EQ(desktop.beeps.size(), 1u);

    // A picture too small to take: the new window says why and goes again; the beep still sounds.
    QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    desktop.boxes.clear();
    Trigger(form->ActionSelPasteFromClipboardNew);
    Pump();
    EXPECT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.beeps.size(), 2u);
    EXPECT_EQ(form->Painters.size(), 2u);
    ExpectInStep();
    QGuiApplication::clipboard()->clear();

    // Crop into a new picture: the new window comes first, the old picture stays.
    a->SetFocus();
    Pump();
    ASSERT_EQ(form->Painters[0], a);
    desktop.beeps.clear();
    Trigger(form->ActionSelTrimNew);
    ASSERT_EQ(form->Painters.size(), 3u);
    EXPECT_EQ(form->Painters[0]->Picture->width, 10);
    EXPECT_EQ(form->Painters[0]->Picture->height, 9);
    EXPECT_EQ(a->Picture->width, 16);
    EXPECT_EQ(desktop.beeps.size(), 1u);
    ExpectInStep();
}

} // namespace

#include <QTimer>

namespace {

// Each colour action should open a modal dialog over the picture; closing it at once must leave
// the picture with nothing to undo.
TEST_F(Commands, ColourAdjustmentsRunTheirDialogInThePictureWindow)
{
    TFormPainter* p = Open("a.bmp");
    for (TAction* TFormQuorvane::*action : {&TFormQuorvane::ActionEffectRGB, &TFormQuorvane::ActionEffectHLS,
                                            &TFormQuorvane::ActionEffectYIQ, &TFormQuorvane::ActionEffectCMY,
                                            &TFormQuorvane::ActionEffectYCrCb}) {
        SCOPED_TRACE((form.data()->*action)->text().toStdString());
        QWidget* dialog = nullptr;
        // The dialog comes up modal over the picture; it is cancelled as soon as it shows.
        QTimer::singleShot(0, [&] {
            dialog = QApplication::activeModalWidget();
            if (dialog)
                dialog->close();
        });
        desktop.beeps.clear();
        Trigger(form.data()->*action);
        // A null pointer here would mean no modal dialog came up at all.
        EXPECT_NE(dialog, nullptr);
        EXPECT_FALSE(p->CanUndo()) << "cancelled: unchanged";
        EXPECT_TRUE(desktop.beeps.empty());
    }
}

} // namespace
