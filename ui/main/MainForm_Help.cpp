#include "ui/main/MainForm.h"

#include "lib/Containers.h"
#include "lib/Placement.h"
#include "ui/main/AboutDialog.h"
#include "ui/main/HelpCommand.h"
#include "ui/main/SetupDialog.h"

void TFormQuorvane::ActionPreferenceSetupExecute(TAction*)
{
    _TK::ASharedPtr<TDialogSetup> dialog(new TDialogSetup(this));
    PlaceWindow(dialog->Handle(), 0, 11, true);
    // However the dialog closes it has written its values into the preferences: every picture takes
    // them, the undo depth and the background colour.
    dialog->ShowModal();
    for (size_t i = 0; i < Painters.size(); ++i)
        Painters[i]->ApplyPreference();
    FocusFrontPainter();
}

void TFormQuorvane::ActionHelpContentsExecute(TAction*)
{
    OpenProgramHelp(Handle(), THelpPage::Contents);
}

void TFormQuorvane::ActionHelpSearchExecute(TAction*)
{
    OpenProgramHelp(Handle(), THelpPage::Search);
}

void TFormQuorvane::ActionHelpAboutExecute(TAction*)
{
    TDialogAbout::Execute(nullptr);
    FocusFrontPainter();
}
