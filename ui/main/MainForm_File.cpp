#include "ui/main/MainForm.h"

#include "picture/Waitcursor.h"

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
