// Choosing the name a picture is saved under: the window's save dialogs and their check of the name.
#include "ui/picture/PainterForm.h"

#include "lib/Files.h"
#include "lib/Messagebox.h"
#include "lib/Sjistext.h"
#include "picture/Loadgraphics.h"
#include "platform/win32/gui.h"
#include "ui/services/Changeextension.h"
#include "ui/services/Messagetext.h"
#include "ui/services/Preference.h"
#include "ui/picture/Picturefilename.h"

namespace {

// The extensions of the three filters, by filter index.
const char* const kFilterExtensions[] = {".jpg", ".jpeg", ".bmp"};

// Maps the dialog's one-based FilterIndex to its filter's extension; any index outside 1..3, such
// as 0 or 4, falls back to ".jpg".
const char* FilterExtension(int filterIndex)
{
    return filterIndex >= 1 && filterIndex <= 3 ? kFilterExtensions[filterIndex - 1] : kFilterExtensions[0];
}

// The settings both save dialogs share: their filter, options and check of the chosen name.
void PrepareSaveDialog(TFormPainter* view, Vcl::TOpenDialog& dialog)
{
    // The three entries are in the order of kFilterExtensions. FilterIndex 1, 2 and 3 therefore
    // mean .jpg, .jpeg and .bmp, both here and in the checks of SaveDialogCanClose.
    const AMString& filter =
        _TK::SjisLiteral<u8"JPEG イメージファイル (*.jpg)|*.jpg|JPEG イメージファイル (*.jpeg)|*.jpeg|ビットマップ (*.bmp)|*.bmp">();
    dialog.Filter.assign(filter.CStr(), filter.Length());
    dialog.Options = Vcl::ofHideReadOnly | Vcl::ofPathMustExist | Vcl::ofEnableSizing;
    // The dialog calls this check before it accepts a name; clearing canClose keeps the dialog
    // open.
    dialog.OnCanClose = [view](Vcl::TOpenDialog* sender, bool& canClose) { view->SaveDialogCanClose(sender, canClose); };
}

} // namespace

// With a name given, the dialog starts in that name's folder, with the filter of its extension
// selected; otherwise it starts in the recorded folder with the recorded filter. Cancel returns
// false and leaves name untouched. On OK, a name typed without extension gets one, the folder and
// filter are recorded for next time, and name is replaced.
bool TFormPainter::SelectSaveFileName(TFormPainter* view, TFormPainter*, AFileName& name)
{
    APreference* preference = APreference::Instance();
    Vcl::TOpenDialog& dialog = preference->UsePictureDialog ? static_cast<Vcl::TOpenDialog&>(*view->SavePictureDialog)
                                                            : static_cast<Vcl::TOpenDialog&>(*view->SaveDialog);
    PrepareSaveDialog(view, dialog);
    if (!name.Empty()) {
        dialog.InitialDir = name.Directory().CStr();
        const AFileName extension = GetFileExtension(name);
        // An extension that matches no filter, such as ".png", leaves FilterIndex as the dialog
        // already had it.
        for (int i = 1; i <= 3; ++i)
            if (extension == AFileName(kFilterExtensions[i - 1]))
                dialog.FilterIndex = i;
    } else {
        dialog.InitialDir = preference->FilePath.CStr();
        dialog.FilterIndex = preference->FilterIndex;
    }
    // The name is offered without its extension, because the selected filter supplies one when the
    // user keeps it that way.
    dialog.FileName = RemoveFileExtension(name).CStr();
    if (!dialog.Execute())
        return false;
    AFileName result(dialog.FileName.c_str());
    // Example: "photo" chosen with FilterIndex 2 becomes "photo.jpeg".
    if (GetFileExtension(result).Empty())
        result = ABasicFileName::ChangeExtension(result, FilterExtension(dialog.FilterIndex));
    preference->FilePath = result.Directory().Text();
    preference->FilterIndex = dialog.FilterIndex;
    name = result;
    return true;
}

// Vetoes the close when the name's type and the selected filter disagree and the user answers No,
// or when the extension is of an unknown type. It then asks before overwriting an existing file.
// Any exception leaves canClose as it was.
void TFormPainter::SaveDialogCanClose(Vcl::TOpenDialog* sender, bool& canClose)
{
    try {
        const HWND owner = sender->Handle();
        auto ask = [owner](const AMString& text, TMessageBoxKind kind) {
            return ShowMessageBox(owner, MessageText(miSaveTitle) + "\n" + text, kind);
        };
        AFileName name(sender->FileName.c_str());
        const AFileName extension = GetFileExtension(name);
        const TFileType type = GetFileType(name);
        const bool jpeg = type == ftJpeg;
        const bool bitmap = type == ftBitmap;
        // Filter 3 is the bitmap filter, so a ".jpg" name under it asks whether to save as JPEG
        // anyway; Yes keeps the name's own type.
        if (jpeg && sender->FilterIndex == 3) {
            if (ask(MessageText(miSaveAsJpegQuestion), mkYesNo) == IDNO) {
                canClose = false;
                return;
            }
        } else if (bitmap && (sender->FilterIndex == 1 || sender->FilterIndex == 2)) {
            if (ask(MessageText(miSaveAsBitmapQuestion), mkYesNo) == IDNO) {
                canClose = false;
                return;
            }
        } else if (!extension.Empty() && !jpeg && !bitmap) {
            ask(MessageText(miUnknownFormatChosen), mkWarning);
            canClose = false;
            return;
        }
        // This is the same extension that SelectSaveFileName adds after the dialog closes, so the
        // overwrite question concerns the file that will actually be written.
        if (extension.Empty())
            name = AFileName(name.Text() + FilterExtension(sender->FilterIndex));
        if (IsFile(name) && ask(MessageText(miOverwriteQuestion), mkYesNo) == IDNO)
            canClose = false;
    } catch (...) {
    }
}
