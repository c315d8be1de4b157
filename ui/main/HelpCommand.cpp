/*
 * Finds the help file by giving the program's file the extension ".chm" and opens it at its
 * contents or search page. A false result from the help call becomes a warning naming the file,
 * and any exception goes to ShowUntitledFailure.
 */
#include "ui/main/HelpCommand.h"

#include "lib/Messagebox.h"
#include "ui/services/Changeextension.h"
#include "ui/services/Messagetext.h"
#include "ui/services/Untitledfailure.h"

#include <exception>

AFileName ProgramHelpFileName()
{
    return ABasicFileName::ChangeExtension(AFileName::ModuleFileName(nullptr), AMString(".chm"));
}

void OpenProgramHelp(HWND owner, THelpPage page)
{
    try {
        const AFileName help = ProgramHelpFileName();
        const bool shown =
            page == THelpPage::Search ? HelpSearch(owner, help.Text()) : HelpContents(owner, help.Text());
        if (!shown)
            ShowMessageBox(owner, FormatArg(MessageText(miNoHelpFile), help.Name().Text()), mkWarning);
    } catch (...) {
        ShowUntitledFailure(owner, std::current_exception());
    }
}
