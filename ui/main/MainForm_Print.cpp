#include "ui/main/MainForm.h"

#include "lib/Messagebox.h"
#include "picture/Waitcursor.h"
#include "platform/vcl/qt/paintevents.h"
#include "platform/vcl/qt/printer.h"
#include "platform/win32/gui.h"
#include "ui/services/Messagetext.h"

namespace {

AMString TitledText(int title, const AMString& text)
{
    return MessageText(title) + "\n" + text;
}

// The print dialog of a print command: true on OK with the number of copies chosen (each copy is printed
// as a job of its own). A dialog that cannot be shown means no printer can be used: that is reported
// under the command's title, and nothing is printed.
bool AskCopies(HWND owner, int title, int& copies)
{
    try {
        copies = 1;
        return Printers::PrinterDialogs()->ExecutePrint(owner, copies);
    } catch (...) {
        ShowMessageBox(owner, TitledText(title, MessageText(miNoPrinter)), mkError);
        return false;
    }
}

// The windows are painted again (the dialog has just closed, the wait cursor shows) before each picture.
bool PrintOne(TFormPainter* painter, bool precise, int copies)
{
    ServePaintEvents();
    return precise ? painter->PrintMinute(copies) : painter->PrintSimple(copies);
}

// The front picture: precise printing first asks whether to go on, naming the picture. The beep follows
// every print that was started, also a failed one (the window has said why).
void PrintFront(TFormQuorvane& form, bool precise)
{
    const int title = precise ? miPrintPreciseTitle : miPrintSimpleTitle;
    int copies = 1;
    if ((precise && ShowMessageBox(form.Handle(),
                                   TitledText(title, FormatArg(MessageText(miPrintPreciseQuestion), MakePictureLabel(form.FrontPainter()))),
                                   mkYesNo) != IDYES) ||
        !AskCopies(form.Handle(), title, copies)) {
        form.FocusFrontPainter();
        return;
    }
    TWaitCursor wait;
    PrintOne(form.FrontPainter(), precise, copies);
    MessageBeep(MB_ICONASTERISK);
    form.FocusFrontPainter();
}

// Every picture in list order, each with all its copies before the next (copies are never collated):
// the batch pattern with its stop question, the wait cursor and one beep at the end.
void PrintAll(TFormQuorvane& form, bool precise)
{
    const int title = precise ? miPrintPreciseTitle : miPrintSimpleTitle;
    int copies = 1;
    if (ShowMessageBox(form.Handle(), TitledText(title, MessageText(precise ? miPrintPreciseAllQuestion : miPrintAllQuestion)), mkYesNo) != IDYES ||
        !AskCopies(form.Handle(), title, copies)) {
        form.FocusFrontPainter();
        return;
    }
    form.RunBatch([](TFormPainter*) { return true; },
                  [precise, copies](TFormPainter* p) { return PrintOne(p, precise, copies); }, title, true, true);
}

} // namespace

void TFormQuorvane::ActionFileSetupPrinterExecute(TAction*)
{
    // The choice made there becomes the current printer; whether the user confirmed does not matter.
    try {
        Printers::PrinterDialogs()->ExecuteSetup(Handle());
        FocusFrontPainter();
    } catch (...) {
        ShowMessageBox(Handle(), TitledText(miPrinterSetupTitle, MessageText(miNoPrinter)), mkError);
    }
}

void TFormQuorvane::ActionFilePrintSimpleExecute(TAction*)
{
    PrintFront(*this, false);
}

void TFormQuorvane::ActionFilePrintMinuteExecute(TAction*)
{
    PrintFront(*this, true);
}

void TFormQuorvane::ActionFilePrintSimpleAllExecute(TAction*)
{
    PrintAll(*this, false);
}

void TFormQuorvane::ActionFilePrintMinuteAllExecute(TAction*)
{
    PrintAll(*this, true);
}
