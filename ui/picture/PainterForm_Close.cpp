// The question before a modified picture closes.
#include "ui/picture/PainterForm.h"

#include "lib/Messagebox.h"
#include "platform/win32/gui.h"
#include "ui/services/Messagetext.h"

// The answer is coded for the manager's close query: 0 for yes, 1 for no, and 2 for cancel or any
// other box result. The second window argument is not used.
int TFormPainter::AskSave(TFormPainter* view, TFormPainter*)
{
    const AMString text =
        FormatArg(MessageText(miSaveChangedQuestion), MakePictureLabel(view));
    switch (ShowMessageBox(view->Handle(), text, mkYesNoCancel)) {
    case IDYES:
        return 0;
    case IDNO:
        return 1;
    default:
        return 2;
    }
}

bool TFormPainter::QueryCloseContents()
{
    return Manager->CloseQuery(&TFormPainter::AskSave, &TFormPainter::SelectSaveFileName);
}
