// Window arrangement and the tool-bar toggles.
#include "ui/main/MainForm.h"

#include "platform/vcl/qt/application.h"
#include "platform/win32/gui.h"
#include "ui/main/Tiling.h"

#include <QToolBar>

void TFormQuorvane::TileWindows(bool sideBySide)
{
    // With no window there is nothing to divide the area among.
    if (Painters.empty())
        return;
    // The work area below the main window's bar.
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    area.top += Height();
    // Held weakly: a window closed while the others are arranged drops out.
    const APainterTargets windows = TargetsOf(Painters);
    const _TK::_CVec<RECT> bounds = TileBounds(area, windows.size(), sideBySide);
    for (TFormPainter* p : windows)
        if (p)
            p->SetWindowState(Vcl::wsNormal);
    for (size_t i = 0; i < windows.size(); ++i) {
        const RECT& r = bounds[i];
        if (windows[i])
            windows[i]->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    FocusFrontPainter();
}

void TFormQuorvane::KeepPaintersBelowBar()
{
    const int height = Height();
    if (height == paintersBarHeight_)
        return;
    paintersBarHeight_ = height;
    for (TFormPainter* p : Painters)
        PostMessageA(p->Handle(), WM_RELAYOUT, 0, 0);
}

void TFormQuorvane::ActionWindowTileHorizontalExecute(TAction*)
{
    TileWindows(true);
}

void TFormQuorvane::ActionWindowTileVerticalExecute(TAction*)
{
    TileWindows(false);
}

void TFormQuorvane::ActionWindowMinimizeAllExecute(TAction*)
{
    const APainterTargets windows = TargetsOf(Painters);
    for (size_t i = windows.size(); i-- > 0;)
        if (windows[i])
            windows[i]->SetWindowState(Vcl::wsMinimized);
}

void TFormQuorvane::ToggleToolbar(QToolBar* toolbar, TAction* action)
{
    // The check mark and the bar go together: a menu click has already turned the mark over, so the bar's
    // own state says which way the toggle goes.
    const bool show = !ControlBar->BandVisible(toolbar);
    action->setChecked(show);
    ControlBar->SetBandVisible(toolbar, show);
}

void TFormQuorvane::ActionToolbarFileListExecute(TAction*)
{
    ToggleToolbar(ToolbarFileList, ActionToolbarFileList);
}

void TFormQuorvane::ActionToolbarFileOpenExecute(TAction*)
{
    ToggleToolbar(ToolbarFileOpen, ActionToolbarFileOpen);
}

void TFormQuorvane::ActionToolbarFileSaveExecute(TAction*)
{
    ToggleToolbar(ToolbarFileSave, ActionToolbarFileSave);
}

void TFormQuorvane::ActionToolbarFileCloseExecute(TAction*)
{
    ToggleToolbar(ToolbarFileClose, ActionToolbarFileClose);
}

void TFormQuorvane::ActionToolbarFileInfoExecute(TAction*)
{
    ToggleToolbar(ToolbarFileInfo, ActionToolbarFileInfo);
}

void TFormQuorvane::ActionToolbarShowExecute(TAction*)
{
    ToggleToolbar(ToolbarShow, ActionToolbarShow);
}

void TFormQuorvane::ActionToolbarUndoExecute(TAction*)
{
    ToggleToolbar(ToolbarUndo, ActionToolbarUndo);
}

void TFormQuorvane::ActionToolbarSelectExecute(TAction*)
{
    ToggleToolbar(ToolbarSelect, ActionToolbarSelect);
}

void TFormQuorvane::ActionToolbarWindowExecute(TAction*)
{
    ToggleToolbar(ToolbarWindow, ActionToolbarWindow);
}
