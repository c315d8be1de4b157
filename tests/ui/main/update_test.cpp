/*
 * Checks which main-window commands the enabling pass turns on or checks, for each state of the
 * pictures, the selection, the history and the clipboard. The Enabling fixture gives every command
 * a handler and runs the form's ActionListUpdate. It then collects the enabled or checked actions,
 * leaving out those the pass never touches. Each test compares whole sets built from named groups
 * with Join and Without. Sets are compared through their texts, so a failure names the commands
 * that differ.
 */
#include "mainform_fixture.h"

#include "platform/vcl/qt/application.h"
#include "platform/vcl/qt/clipboard.h"
#include "support/counting_clipboard.h"
#include "platform/win32/gui.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <set>

namespace {

struct Enabling : AMainFormTest {
    void SetUp() override
    {
        AMainFormTest::SetUp();
        // The Qt clipboard is installed before anything is put on it. Starting with text means the
        // clipboard holds no picture, so paste-as-new begins disabled in every test.
        InstallQtClipboard();
        QGuiApplication::clipboard()->setText("text only");
        // Every command counts as built here, so that the state shows the rules alone.
        for (TAction* a : form->ActionList->Actions())
            if (!a->OnExecute)
                a->OnExecute = [](TAction*) {};
        Show();
    }
    void TearDown() override
    {
        // Cleared so that a picture one test puts on the clipboard does not enable paste in the
        // next.
        QGuiApplication::clipboard()->clear();
        AMainFormTest::TearDown();
    }

    std::set<TAction*> Enabled()
    {
        bool handled = false;
        // The form must report the update as handled. Each action's state is then read exactly as
        // this pass left it.
        form->ActionListUpdate(nullptr, handled);
        EXPECT_TRUE(handled);
        std::set<TAction*> on;
        for (TAction* a : form->ActionList->Actions())
            if (a->isEnabled() && !Untouched().count(a))
                on.insert(a);
        return on;
    }
    std::set<TAction*> Checked()
    {
        // Runs the pass first, so the check marks read below are current.
        Enabled();
        std::set<TAction*> on;
        for (TAction* a : form->ActionList->Actions())
            if (a->isChecked() && a->Category != QStringLiteral("ツールバー"))
                on.insert(a);
        return on;
    }
    // What the enabling never changes.
    std::set<TAction*> Untouched() const
    {
        TFormQuorvane* f = form;
        return {f->ActionFileOpen, f->ActionFileExit, f->ActionToolbarFileList, f->ActionToolbarFileOpen,
                f->ActionToolbarFileSave, f->ActionToolbarFileClose, f->ActionToolbarFileInfo, f->ActionToolbarShow,
                f->ActionToolbarUndo, f->ActionToolbarSelect, f->ActionToolbarWindow, f->ActionPreferenceSetup,
                f->ActionHelpContents, f->ActionHelpSearch, f->ActionHelpAbout};
    }
    // Enabled with any picture open.
    std::set<TAction*> WithAPicture() const
    {
        TFormQuorvane* f = form;
        return {f->ActionFileSaveAs, f->ActionFileClose, f->ActionFileCloseAll, f->ActionFileProperty,
                f->ActionFileSetupPrinter, f->ActionFilePrintSimple, f->ActionFilePrintMinute, f->ActionShowS0025,
                f->ActionShowS0050, f->ActionShowS0100, f->ActionShowS0200, f->ActionShowS0400, f->ActionShowAdjust,
                f->ActionShowS0100All, f->ActionShowAdjustAll, f->ActionSelLeft, f->ActionSelUp, f->ActionSelRight,
                f->ActionSelDown, f->ActionSelUpLeft, f->ActionSelDownRight, f->ActionSelDownLeft,
                f->ActionSelUpRight, f->ActionSelWholeMove, f->ActionTransformRotate090, f->ActionTransformRotate180,
                f->ActionTransformRotate270, f->ActionTransformReverse, f->ActionTransformResize,
                f->ActionTransformColorMode, f->ActionTransformColorModeAll, f->ActionMatchSizeRegion,
                f->ActionWindowTileHorizontal, f->ActionWindowTileVertical, f->ActionWindowMinimizeAll};
    }
    // The effects of a full-colour or grey front picture, and the batches over such pictures.
    std::set<TAction*> FullOrGreyEffects() const
    {
        TFormQuorvane* f = form;
        return {f->ActionEffectRGB, f->ActionEffectCMY, f->ActionEffectSharpWeak, f->ActionEffectSharpMedium,
                f->ActionEffectSharpCustom, f->ActionEffectSharpEdge, f->ActionEffectSmoothWeak,
                f->ActionEffectSmoothMedium, f->ActionEffectSmoothCustom, f->ActionEffectSmoothEdge,
                f->ActionEffectNoiseClear1, f->ActionEffectNoiseClear2, f->ActionEffectNegaPosi,
                f->ActionEffectNoiseClear1All, f->ActionEffectNoiseClear2All, f->ActionMatchColorMethod};
    }
    std::set<TAction*> FullColourEffects() const
    {
        return {form->ActionEffectHLS, form->ActionEffectYIQ, form->ActionEffectYCrCb};
    }
    static std::set<TAction*> Join(std::initializer_list<std::set<TAction*>> sets)
    {
        std::set<TAction*> all;
        for (const auto& s : sets)
            all.insert(s.begin(), s.end());
        return all;
    }
    // Takes the set by value, so the caller's set is unchanged. Actions not in it are simply not
    // erased.
    static std::set<TAction*> Without(std::set<TAction*> set, std::initializer_list<TAction*> gone)
    {
        for (TAction* a : gone)
            set.erase(a);
        return set;
    }
    // The pixels are never filled: only the clipboard holding an image matters to the enabling.
    void PutPictureOnTheClipboard() { QGuiApplication::clipboard()->setImage(QImage(8, 8, QImage::Format_RGB32)); }
    // Painters[0] is the front picture window, so callers must have opened a picture first.
    TFormPainter* Front() const { return form->Painters[0]; }
};

// Names for failure messages.
std::string Names(const std::set<TAction*>& actions)
{
    std::string s;
    // A std::set<TAction*> is ordered by pointer, so two equal sets give the same string, and
    // unequal ones print the commands by their texts.
    for (TAction* a : actions)
        s += a->text().toStdString() + " | ";
    return s;
}
#define EXPECT_ACTIONS(actual, expected) EXPECT_EQ(Names(actual), Names(expected))

TEST_F(Enabling, WithoutPicturesOnlyThePrinterSetupAndAPictureOnTheClipboard)
{
    // With no picture and text on the clipboard, printer setup is the only rule-driven command
    // left on.
    EXPECT_ACTIONS(Enabled(), (std::set<TAction*>{form->ActionFileSetupPrinter}));
    PutPictureOnTheClipboard();
    EXPECT_ACTIONS(Enabled(), (std::set<TAction*>{form->ActionFileSetupPrinter, form->ActionSelPasteFromClipboardNew}));
    EXPECT_TRUE(Checked().empty());
}

TEST_F(Enabling, PasteFollowsTheClipboardsChangesWithoutAskingIt)
{
    // Counts how often the clipboard is asked from here on.
    ACountingClipboard clipboard;
    TAction* const paste = form->ActionSelPasteFromClipboardNew;
    // Another owner of the clipboard than the copy command puts a picture there, then text, then a picture.
    PutPictureOnTheClipboard();
    EXPECT_TRUE(Enabled().count(paste));
    QGuiApplication::clipboard()->setText(QStringLiteral("text again"));
    EXPECT_FALSE(Enabled().count(paste));
    PutPictureOnTheClipboard();
    // The state is taken once a change; the enabling, which runs whenever the program waits, asks nothing.
    const int asked = clipboard.asked;
    // Three changes, each read at least once when it happened.
    EXPECT_GE(asked, 3);
    // Ten idle passes, each followed by an enabling pass. If any of them read the clipboard, asked
    // would grow.
    for (int i = 0; i < 10; ++i) {
        RunIdleHandlers();
        EXPECT_TRUE(Enabled().count(paste));
    }
    EXPECT_EQ(clipboard.asked, asked);
}

TEST_F(Enabling, OnePictureByItsColourMode)
{
    form->OpenPictureFile(Picture("a.bmp"));
    EXPECT_ACTIONS(Enabled(), Join({WithAPicture(), FullOrGreyEffects(), FullColourEffects()}));
    EXPECT_ACTIONS(Checked(), (std::set<TAction*>{form->ActionShowS0100}));

    Front()->Picture->colorMode = 3; // 256 grey levels
    EXPECT_ACTIONS(Enabled(), Join({WithAPicture(), FullOrGreyEffects()}));
    Front()->Picture->colorMode = 2; // 256 colours: saved, but no effects
    EXPECT_ACTIONS(Enabled(), WithAPicture());
    Front()->Picture->colorMode = 4; // 16 colours: not even saved
    EXPECT_ACTIONS(Enabled(), Without(WithAPicture(), {form->ActionFileSaveAs}));
    // Mode 7 brings save as back; of the modes tried, only 4 drops it.
    Front()->Picture->colorMode = 7;
    EXPECT_TRUE(Enabled().count(form->ActionFileSaveAs));

    // The zoom decides which size command is checked: adjust replaces 100 %.
    Front()->FramePainter->Zoom = dsAdjust;
    EXPECT_ACTIONS(Checked(), (std::set<TAction*>{form->ActionShowAdjust}));
}

TEST_F(Enabling, SelectionAndItsFrame)
{
    form->OpenPictureFile(Picture("a.bmp"));
    const std::set<TAction*> plain = Enabled();
    TFramePainter* view = Front()->FramePainter;
    view->ShowRegion();
    view->SetRegion(RECT{2, 2, 10, 8});
    // A shown region plus a selection state adds the four selection commands, and the matching
    // direction is checked.
    Front()->SelStatus = SelDownRight;
    EXPECT_ACTIONS(Enabled(), Join({plain, {form->ActionSelRecordSize, form->ActionSelCopyToClipboard,
                                            form->ActionSelTrim, form->ActionSelTrimNew}}));
    EXPECT_ACTIONS(Checked(), (std::set<TAction*>{form->ActionShowS0100, form->ActionSelDownRight}));
    view->Region = RECT{2, 2, 2, 8}; // no width: nothing to copy
    EXPECT_FALSE(Enabled().count(form->ActionSelCopyToClipboard));

    // The picture window hid its frame: the state goes back to none.
    view->HideRegion();
    EXPECT_ACTIONS(Enabled(), plain);
    // Hiding the frame also resets the selection state, so no direction stays checked.
    EXPECT_EQ(Front()->SelStatus, SelNone);
    EXPECT_ACTIONS(Checked(), (std::set<TAction*>{form->ActionShowS0100}));
}

TEST_F(Enabling, AChangedPictureAndSeveralPictures)
{
    // A 16 x 12 grey picture in mode 3, unchanged right after opening, so save stays off.
    form->OpenPictureFile(Picture("grey.bmp", 16, 12, 3));
    EXPECT_FALSE(Enabled().count(form->ActionFileSave)) << "opened and unchanged";
    PMemBitmap b = CreateMemBitmap();
    b->SetSize(16, 12);
    // One history entry of the same size and mode marks the picture changed. Save, undo and undo
    // all turn on. Redo has nothing to act on yet, and printing all stays off with a single
    // picture.
    Front()->PushHistory(PImageBuffer(new AImageBuffer(b, 3)));
    const std::set<TAction*> changed = Enabled();
    for (TAction* a : {form->ActionFileSave, form->ActionEditUndo, form->ActionEditUndoAll})
        EXPECT_TRUE(changed.count(a)) << a->text().toStdString();
    for (TAction* a : {form->ActionEditRedo, form->ActionEditRedoAll, form->ActionFilePrintSimpleAll})
        EXPECT_FALSE(changed.count(a)) << a->text().toStdString();

    // A full-colour picture in front of the changed grey one: undo all still, colour matching not yet.
    form->OpenPictureFile(Picture("a.bmp"));
    PutPictureOnTheClipboard();
    // Undo all counts the changed picture behind the front one. Undo and save look only at the
    // unchanged front picture, and one full-colour picture is not enough for colour matching.
    std::set<TAction*> two = Enabled();
    for (TAction* a : {form->ActionEditUndoAll, form->ActionFilePrintSimpleAll, form->ActionFilePrintMinuteAll,
                       form->ActionMatchSizePicture, form->ActionSelPasteFromClipboardNew, form->ActionEffectHLS})
        EXPECT_TRUE(two.count(a)) << a->text().toStdString();
    for (TAction* a : {form->ActionEditUndo, form->ActionFileSave, form->ActionMatchColorType1,
                       form->ActionMatchColorType2})
        EXPECT_FALSE(two.count(a)) << a->text().toStdString();

    // A second full-colour picture in front enables both colour matching commands.
    form->OpenPictureFile(Picture("b.bmp"));
    two = Enabled();
    EXPECT_TRUE(two.count(form->ActionMatchColorType1) && two.count(form->ActionMatchColorType2))
        << "two full-colour pictures";
}

TEST_F(Enabling, AWindowStillLoadingCountsAsNoPicture)
{
    // While the load of a new front window shows its failure, the window has no picture yet.
    form->OpenPictureFile(Picture("a.bmp"));
    std::set<TAction*> during;
    // The responder runs while the failure box is up, inside OpenPictureFile, and records the
    // state at that moment.
    SetMessageBoxResponder([&](HWND, const std::string&, const std::string&, UINT) {
        during = Enabled();
        return IDOK;
    });
    form->OpenPictureFile(Damaged("bad.jpg"));
    SetMessageBoxResponder(nullptr);
    // a.bmp is still open behind the new window, yet only printer setup is on: the picture-less
    // front window decides.
    EXPECT_ACTIONS(during, (std::set<TAction*>{form->ActionFileSetupPrinter}));
}

TEST_F(Enabling, ACommandWhoseStateWentStaleIsDropped)
{
    PMemBitmap b = CreateMemBitmap();
    b->SetSize(16, 12);
    form->OpenPictureFile(Picture("a.bmp"));
    for (int i = 0; i < 2; ++i)
        Front()->PushHistory(PImageBuffer(new AImageBuffer(b, 1)));
    // Two changes, so one undo still leaves one behind. This pass enables undo.
    form->ActionList->UpdateActions();
    ASSERT_TRUE(form->ActionEditUndo->isEnabled());
    form->ActionEditUndo->trigger(); // as the last pass saw it: runs
    EXPECT_TRUE(Front()->CanRedo());

    // The window closes before the next idle pass; the click that still arrives for the enabled button
    // finds no picture and does nothing.
    Front()->CloseWithoutQuery();
    // No update pass runs between the close and the click, so undo still shows enabled.
    ASSERT_TRUE(form->Painters.empty());
    ASSERT_TRUE(form->ActionEditUndo->isEnabled());
    // The click finds no picture: it does nothing, and the action ends up disabled.
    form->ActionEditUndo->trigger();
    EXPECT_FALSE(form->ActionEditUndo->isEnabled());
}

} // namespace
