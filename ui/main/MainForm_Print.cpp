#include "ui/main/MainForm.h"

#include "lib/Messagebox.h"
#include "picture/Waitcursor.h"
#include "platform/vcl/qt/paintevents.h"
#include "platform/vcl/qt/printer.h"
#include "platform/win32/gui.h"
#include "ui/services/Messagetext.h"

#include <algorithm>

namespace {

AMString TitledText(int title, const AMString& text)
{
    return MessageText(title) + "\n" + text;
}

// The print dialog of a print command of `pages` pictures: true on OK with the choice (each copy is
// printed as a job of its own). A dialog that cannot be shown means no printer can be used: that is
// reported under the command's title, and nothing is printed.
bool AskPrint(HWND owner, int title, int pages, Printers::APrintChoice& choice)
{
    try {
        return Printers::PrinterDialogs()->ExecutePrint(owner, pages, choice);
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
    Printers::APrintChoice choice;
    if ((precise && ShowMessageBox(form.Handle(),
                                   TitledText(title, FormatArg(MessageText(miPrintPreciseQuestion), MakePictureLabel(form.FrontPainter()))),
                                   mkYesNo) != IDYES) ||
        !AskPrint(form.Handle(), title, 1, choice)) {
        form.FocusFrontPainter();
        return;
    }
    TWaitCursor wait;
    PrintOne(form.FrontPainter(), precise, choice.copies);
    MessageBeep(MB_ICONASTERISK);
    form.FocusFrontPainter();
}

// The pictures are the pages of the print, in list order (the front one is page 1): those of the range
// chosen in the print dialog, in the order chosen, each with all its copies before the next (copies are
// never collated); the batch pattern with its stop question, the wait cursor and one beep at the end.
void PrintAll(TFormQuorvane& form, bool precise)
{
    const int title = precise ? miPrintPreciseTitle : miPrintSimpleTitle;
    // The pages as the print dialog counts them, whatever happens to the list meanwhile.
    const APainterTargets pictures = TargetsOf(form.Painters);
    Printers::APrintChoice choice;
    if (ShowMessageBox(form.Handle(), TitledText(title, MessageText(precise ? miPrintPreciseAllQuestion : miPrintAllQuestion)), mkYesNo) != IDYES ||
        !AskPrint(form.Handle(), title, static_cast<int>(pictures.size()), choice)) {
        form.FocusFrontPainter();
        return;
    }
    const int last = std::clamp(choice.last, 0, static_cast<int>(pictures.size()));
    const int first = std::clamp(choice.first - 1, 0, last);
    APainterTargets pages(pictures.begin() + first, pictures.begin() + last);
    if (choice.lastFirst)
        std::reverse(pages.begin(), pages.end());
    const int copies = choice.copies;
    form.RunBatch(pages, [](TFormPainter*) { return true; },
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
