// The main window's preferences, help and About commands.
#include "commands_fixture.h"

#include "support/dialog_fixture.h"
#include "ui/main/AboutDialog.h"
#include "ui/main/HelpCommand.h"
#include "ui/main/SetupDialog.h"

#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/panel.h"
#include "platform/vcl/qt/updown.h"

#include <QApplication>
#include <QCheckBox>
#include <QToolButton>

namespace {

using HelpCommands = Commands;

// The dialog writes the preferences however it closes; the close box included, every picture takes them
// afterwards: the histories trimmed to the new depth, the new background colour.
TEST_F(HelpCommands, PreferencesReachEveryPictureAlsoAfterTheCloseBox)
{
    TFormPainter* a = Open("a.bmp");
    TFormPainter* b = Open("b.bmp");
    // Three reverse rotations give each picture three undo steps, so trimming to a depth of one
    // shows in UndoList.
    for (TFormPainter* p : {a, b})
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(p->RotateReverse(1));
    ADialogTest::WhenModal([&](Vcl::TForm& f) {
        auto& d = dynamic_cast<TDialogSetup&>(f);
        EXPECT_EQ(f.parentWidget(), form.data());
        d.CheckUndoFinite->setChecked(true);
        // Clicks down until the position is 1, the depth the checks below expect.
        while (d.UpDownUndo->Position() > 1)
            d.UpDownUndo->ButtonDown->click();
        d.PanelBgcolor->SetColor(0x123456);
        // Closing with the close box rather than a button is the case under test: the preferences
        // must still be written and applied.
        f.close();
    });
    Trigger(form->ActionPreferenceSetup);
    Pump();
    EXPECT_EQ(APreference::Instance()->UndoBuffer, 1);
    for (TFormPainter* p : {a, b}) {
        EXPECT_EQ(p->UndoList.size(), 1u);
        EXPECT_TRUE(p->HistoryTrimmed);
        EXPECT_EQ(p->FramePainter->Color(), 0x123456);
    }
    EXPECT_EQ(QApplication::activeWindow(), b) << "the front picture has the focus again";
    EXPECT_TRUE(desktop.beeps.empty());
}

// Contents and search open the program's help file for the main window; a file that cannot be shown is
// reported by its name, over the main window.
TEST_F(HelpCommands, HelpOpensTheProgramsHelpFileOrSaysItIsMissing)
{
    const std::string file = ProgramHelpFileName().Text().CStr();
    // The warning names the help file by its bare name, while the help call gets the full path.
    const std::string missing = FormatArg(MessageText(44), ProgramHelpFileName().Name().Text()).CStr();
    // Each action runs once with a help window handle of 77 and once with 0, the case labelled
    // missing, in which a warning box is expected.
    const struct {
        TAction* TFormQuorvane::*action;
        UINT command;
        HWND window;
    } cases[] = {
        {&TFormQuorvane::ActionHelpContents, HH_DISPLAY_TOC, 77},
        {&TFormQuorvane::ActionHelpSearch, HH_DISPLAY_SEARCH, 77},
        {&TFormQuorvane::ActionHelpContents, HH_DISPLAY_TOC, 0},
        {&TFormQuorvane::ActionHelpSearch, HH_DISPLAY_SEARCH, 0},
    };
    for (const auto& c : cases) {
        TAction* action = form.data()->*c.action;
        SCOPED_TRACE(action->text().toStdString() + (c.window ? "" : ", missing"));
        desktop.helpCalls.clear();
        desktop.boxes.clear();
        desktop.helpWindow = c.window;
        // Boxes and help calls are cleared per case, so the counts below cover only this action.
        Trigger(action);
        ASSERT_EQ(desktop.helpCalls.size(), 1u);
        EXPECT_EQ(desktop.helpCalls[0], std::make_pair(file, c.command));
        if (c.window) {
            EXPECT_TRUE(desktop.boxes.empty());
            continue;
        }
        ASSERT_EQ(desktop.boxes.size(), 1u);
        EXPECT_EQ(desktop.boxes[0].text, missing);
        EXPECT_EQ(desktop.boxes[0].owner, form->Handle());
        // Only the icon bits of the flags are compared.
        EXPECT_EQ(desktop.boxes[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    }
}

TEST_F(HelpCommands, AboutHasNoOwnerAndGivesTheFocusBack)
{
    TFormPainter* a = Open("a.bmp");
    ADialogTest::WhenModal([](Vcl::TForm& f) {
        auto& d = dynamic_cast<TDialogAbout&>(f);
        // About has no parent widget, unlike the preferences dialog, yet the focus must still
        // return to picture a.
        EXPECT_EQ(d.parentWidget(), nullptr);
        d.ButtonOk->click();
    });
    Trigger(form->ActionHelpAbout);
    Pump();
    EXPECT_EQ(QApplication::activeWindow(), a);
    EXPECT_TRUE(desktop.boxes.empty());
}

} // namespace
