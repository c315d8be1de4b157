// The file commands: open, save, save as, close, close all, exit, and the picture information.
#include "ui/main/MainForm.h"

#include "lib/Placement.h"
#include "lib/Sjistext.h"
#include "picture/Colordistribution.h"
#include "picture/Waitcursor.h"
#include "platform/win32/gui.h"
#include "ui/main/InfoForm.h"
#include "ui/services/Preference.h"

void TFormQuorvane::ActionFileOpenExecute(TAction*)
{
    // Whatever goes wrong ends the command without a word: the opening shows its own messages.
    try {
        APreference* preference = APreference::Instance();
        Vcl::TOpenDialog& dialog = preference->UsePictureDialog ? *OpenPictureDialog : *OpenDialog;
        const AMString& filter = _TK::SjisLiteral<
            u8"JPEG イメージファイル (*.jpg, *.jpeg)|*.jpg;*.jpeg|ビットマップ (*.bmp)|*.bmp|すべてのファイル (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp">();
        dialog.Filter.assign(filter.CStr(), filter.Length());
        dialog.Options = Vcl::ofHideReadOnly | Vcl::ofAllowMultiSelect | Vcl::ofPathMustExist | Vcl::ofFileMustExist |
                         Vcl::ofEnableSizing;
        dialog.FileName.clear();
        dialog.InitialDir = preference->FilePath.CStr();
        dialog.FilterIndex = preference->FilterIndex;
        if (!dialog.Execute())
            return;
        TWaitCursor wait;
        AFileNames names;
        for (const std::string& file : dialog.Files)
            names.push_back(AFileName(file.c_str()));
        if (names.empty())
            return;
        names.Sort();
        OpenPictureFiles(names);
        preference->FilePath = names.front().Directory().Text();
        preference->FilterIndex = dialog.FilterIndex;
        // Also when nothing opened: the command has run.
        MessageBeep(MB_ICONASTERISK);
    } catch (...) {
    }
}

void TFormQuorvane::ActionFileSaveExecute(TAction*)
{
    {
        TWaitCursor wait;
        FrontPainter()->Save();
    }
    FocusFrontPainter();
}

void TFormQuorvane::ActionFileSaveAsExecute(TAction*)
{
    FrontPainter()->SaveAs();
    FocusFrontPainter();
}

void TFormQuorvane::ActionFileCloseExecute(TAction*)
{
    // As the window's close box: its own question about a changed picture.
    FrontPainter()->Close();
}

void TFormQuorvane::ActionFileCloseAllExecute(TAction*)
{
    SaveAndCloseAll();
}

void TFormQuorvane::ActionFileExitExecute(TAction*)
{
    Close();
}

void TFormQuorvane::ActionFilePropertyExecute(TAction*)
{
    // The hourglass stays while the form is open too.
    TWaitCursor wait;
    TFormPainter* front = FrontPainter();
    ColorDistribution distribution;
    if (!front->GetColorDistribution(distribution)) {
        FocusFrontPainter();
        return;
    }
    const AImageBuffer& picture = *front->Picture;
    const AMString report = MakePictureReport(front->WindowNumber, front->Manager->FileName.Text(), picture.width,
                                              picture.height, picture.colorMode, distribution.Count());
    _TK::ASharedPtr<TFormInfo> form(new TFormInfo(this));
    PlaceWindow(form->Handle(), front->Handle(), 11, true);
    form->SetReport(report);
    form->ImageView->SetPictureZoom(front->CurrentBitmap(), dsAdjust, false);
    form->ShowModal();
    FocusFrontPainter();
}
