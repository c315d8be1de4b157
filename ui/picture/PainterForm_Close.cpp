// The question before a modified picture closes.
#include "ui/picture/PainterForm.h"

#include "lib/Messagebox.h"
#include "lib/Sjistext.h"
#include "platform/win32/gui.h"

int TFormPainter::AskSave(TFormPainter* view, TFormPainter*)
{
    const AMString text =
        FormatArg(_TK::SjisLiteral<u8"編集中の画像\n%s\nは変更されています。保存しますか?">(), MakePictureLabel(view));
    switch (ShowMessageBox(view->Handle(), text, 2)) {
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
