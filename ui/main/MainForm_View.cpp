#include "ui/main/MainForm.h"

#include "ui/main/services/Messagetext.h"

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
    RunBatch([](TFormPainter* p) { return p->CanUndo(); }, [](TFormPainter* p) { return p->Undo(); }, 3, false,
             false);
}

void TFormQuorvane::ActionEditRedoAllExecute(TAction*)
{
    RunBatch([](TFormPainter* p) { return p->CanRedo(); }, [](TFormPainter* p) { return p->Redo(); }, 5, false,
             false);
}
