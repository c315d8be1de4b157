#include "ui/main/MainForm.h"

#include "lib/Messagebox.h"
#include "platform/win32/exceptions.h"
#include "platform/win32/gui.h"
#include "ui/services/Messagetext.h"

#include <QPointer>

// The display size, undo, redo, recording the size and trimming of the front picture: its command, the
// focus back to it, no beep.
void TFormQuorvane::ActionShowS0025Execute(TAction*)
{
    FrontPainter()->ChangeDisplaySize(dsS0025);
    FocusFrontPainter();
}

void TFormQuorvane::ActionShowS0050Execute(TAction*)
{
    FrontPainter()->ChangeDisplaySize(dsS0050);
    FocusFrontPainter();
}

void TFormQuorvane::ActionShowS0100Execute(TAction*)
{
    FrontPainter()->ChangeDisplaySize(dsS0100);
    FocusFrontPainter();
}

void TFormQuorvane::ActionShowS0200Execute(TAction*)
{
    FrontPainter()->ChangeDisplaySize(dsS0200);
    FocusFrontPainter();
}

void TFormQuorvane::ActionShowS0400Execute(TAction*)
{
    FrontPainter()->ChangeDisplaySize(dsS0400);
    FocusFrontPainter();
}

void TFormQuorvane::ActionShowAdjustExecute(TAction*)
{
    FrontPainter()->ChangeDisplaySize(dsAdjust);
    FocusFrontPainter();
}

void TFormQuorvane::ActionShowS0100AllExecute(TAction*)
{
    RunBatch([](TFormPainter*) { return true; }, [](TFormPainter* p) { return p->ChangeDisplaySize(dsS0100); },
             miShowS0100AllTitle, true, false);
}

void TFormQuorvane::ActionShowAdjustAllExecute(TAction*)
{
    RunBatch([](TFormPainter*) { return true; }, [](TFormPainter* p) { return p->ChangeDisplaySize(dsAdjust); },
             miShowAdjustAllTitle, true, false);
}

void TFormQuorvane::ActionEditUndoExecute(TAction*)
{
    FrontPainter()->Undo();
    FocusFrontPainter();
}

void TFormQuorvane::ActionEditRedoExecute(TAction*)
{
    FrontPainter()->Redo();
    FocusFrontPainter();
}

void TFormQuorvane::ActionEditUndoAllExecute(TAction*)
{
    RunBatch([](TFormPainter* p) { return p->CanUndo(); }, [](TFormPainter* p) { return p->Undo(); }, miUndoAllTitle,
             false, false);
}

void TFormQuorvane::ActionEditRedoAllExecute(TAction*)
{
    RunBatch([](TFormPainter* p) { return p->CanRedo(); }, [](TFormPainter* p) { return p->Redo(); }, miRedoAllTitle,
             false, false);
}

void TFormQuorvane::ToggleSelectStatus(std::uint8_t status)
{
    TFormPainter* front = FrontPainter();
    // The stored state agrees with the view first: a hidden frame means no state.
    if (!front->FramePainter->RegionShown)
        front->SelStatus = SelNone;
    front->SetSelectStatus(front->SelStatus != status ? status : static_cast<std::uint8_t>(SelNone));
    FocusFrontPainter();
}

void TFormQuorvane::ActionSelLeftExecute(TAction*)
{
    ToggleSelectStatus(SelLeft);
}

void TFormQuorvane::ActionSelUpExecute(TAction*)
{
    ToggleSelectStatus(SelUp);
}

void TFormQuorvane::ActionSelRightExecute(TAction*)
{
    ToggleSelectStatus(SelRight);
}

void TFormQuorvane::ActionSelDownExecute(TAction*)
{
    ToggleSelectStatus(SelDown);
}

void TFormQuorvane::ActionSelUpLeftExecute(TAction*)
{
    ToggleSelectStatus(SelUpLeft);
}

void TFormQuorvane::ActionSelDownRightExecute(TAction*)
{
    ToggleSelectStatus(SelDownRight);
}

void TFormQuorvane::ActionSelDownLeftExecute(TAction*)
{
    ToggleSelectStatus(SelDownLeft);
}

void TFormQuorvane::ActionSelUpRightExecute(TAction*)
{
    ToggleSelectStatus(SelUpRight);
}

void TFormQuorvane::ActionSelWholeMoveExecute(TAction*)
{
    ToggleSelectStatus(SelWholeMove);
}

void TFormQuorvane::ActionSelRecordSizeExecute(TAction*)
{
    FrontPainter()->RecordSelectionSize();
    FocusFrontPainter();
}

void TFormQuorvane::ActionSelCopyToClipboardExecute(TAction*)
{
    FrontPainter()->CopyToClipboard();
    FocusFrontPainter();
}

void TFormQuorvane::NewPainterWith(const std::function<bool(TFormPainter*)>& fill)
{
    FillPainter(NewPainter(), fill);
}

QPointer<TFormPainter> TFormQuorvane::NewPainter()
{
    QPointer<TFormPainter> painter = new TFormPainter(this, this);
    try {
        // A window the layer could not register (descriptors short) has no handle: no message of the
        // program reaches it, so the command fails instead of leaving it up.
        if (!painter->Handle())
            throw _TK::ASystemError();
        InsertPainter(painter);
    } catch (...) {
        if (painter)
            painter->CloseWithoutQuery();
        throw;
    }
    return painter;
}

void TFormQuorvane::FillPainter(const QPointer<TFormPainter>& painter,
                                const std::function<bool(TFormPainter*)>& fill)
{
    try {
        if (!painter)
            return;
        if (!fill(painter)) {
            if (painter)
                painter->Close(); // its close notice takes it out of the list again
        } else if (painter) {
            // The new picture ends in front with the keys, whichever way its command was given: a dialog
            // the command ran gives its opener nothing back then.
            painter->SetFocus();
        }
    } catch (...) {
        // No empty window stays behind, in the list or out of it.
        if (painter)
            painter->CloseWithoutQuery();
        throw;
    }
}

void TFormQuorvane::ActionSelPasteFromClipboardNewExecute(TAction*)
{
    try {
        NewPainterWith([](TFormPainter* p) { return p->PasteFromClipboard(); });
        MessageBeep(MB_ICONASTERISK);
    } catch (...) {
        ShowMessageBox(Handle(), MessageText(miClipboardOpenFailed), mkWarning);
    }
}

void TFormQuorvane::ActionSelTrimExecute(TAction*)
{
    FrontPainter()->Trim();
    FocusFrontPainter();
}

void TFormQuorvane::ActionSelTrimNewExecute(TAction*)
{
    PMemBitmap selection;
    if (!FrontPainter()->CopyToBuffer(selection)) {
        FocusFrontPainter();
        return;
    }
    NewPainterWith([&selection](TFormPainter* p) { return p->PasteFromBuffer(selection); });
    MessageBeep(MB_ICONASTERISK);
    FocusFrontPainter();
}
