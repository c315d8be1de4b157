// Window arrangement and the tool-bar toggles.
#include "ui/main/MainForm.h"

#include "platform/vcl/qt/application.h"
#include "platform/win32/gui.h"
#include "ui/main/Tiling.h"

#include <QRect>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <utility>

namespace {

// The pictures follow the bar's bottom for this long after its last change or layout.
constexpr int kBarFollowMs = 3000;

} // namespace

void TFormQuorvane::TileWindows(bool sideBySide)
{
    // With no window there is nothing to divide the area among.
    if (Painters.empty())
        return;
    // Held weakly: a window closed while the others are arranged drops out.
    const APainterTargets windows = TargetsOf(Painters);
    const _TK::_CVec<RECT> bounds = TileBounds(AreaBelowBar(), windows.size(), sideBySide);
    tiles_ = ATiles{sideBySide, windows, bounds};
    // The tiles follow the bar as tiles: none follows its bottom any more.
    barFollowers_ = {};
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

RECT TFormQuorvane::AreaBelowBar()
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    area.top += Height();
    return area;
}

void TFormQuorvane::KeepPaintersBelowBar()
{
    const int height = Height();
    if (height == paintersBarHeight_) {
        // Laid out again as a manager's change settles: the followers are placed again, and checked a while
        // longer.
        if (!barFollowers_.bottoms.empty()) {
            PlaceBarFollowers(AreaBelowBar().top);
            EndBarFollowersLater();
        }
        return;
    }
    const int before = std::exchange(paintersBarHeight_, height);
    FollowTiles();
    if (before >= 0) {
        const int bottom = AreaBelowBar().top;
        FollowBarBottom(bottom - height + before, bottom);
    }
    for (TFormPainter* p : Painters)
        PostMessageA(p->Handle(), WM_RELAYOUT, 0, 0);
}

void TFormQuorvane::FollowBarBottom(int formerBottom, int bottom)
{
    // A window right under the bar stands where a picture opens: it stays there as the bar's frame comes or
    // goes with a change of window manager. The layout below only pushes windows down, so without this a
    // bar that lost its frame would leave them a title bar low.
    std::vector<int>& bottoms = barFollowers_.bottoms;
    if (std::find(bottoms.begin(), bottoms.end(), formerBottom) == bottoms.end())
        bottoms.push_back(formerBottom);
    bottoms.erase(std::remove(bottoms.begin(), bottoms.end(), bottom), bottoms.end());
    PlaceBarFollowers(bottom);
    EndBarFollowersLater();
}

void TFormQuorvane::PlaceBarFollowers(int bottom)
{
    // A window that stands right under one of the bar's former bottoms follows it, though a manager may
    // have had it elsewhere for a moment as the bar's height changed; once following, it stays with the
    // followers wherever the manager has it now.
    APainterTargets& followers = barFollowers_.windows;
    const std::vector<int>& bottoms = barFollowers_.bottoms;
    followers.erase(std::remove(followers.begin(), followers.end(), nullptr), followers.end());
    for (TFormPainter* p : Painters)
        if (p->WindowState() == Vcl::wsNormal &&
            std::find(bottoms.begin(), bottoms.end(), p->Top()) != bottoms.end() &&
            std::find(followers.begin(), followers.end(), p) == followers.end())
            followers.emplace_back(p);
    for (TFormPainter* p : followers)
        if (p && p->WindowState() == Vcl::wsNormal && p->Top() != bottom)
            p->SetTop(bottom);
}

void TFormQuorvane::EndBarFollowersLater()
{
    QTimer::singleShot(kBarFollowMs, this, [this, round = ++barFollowers_.round] {
        if (round == barFollowers_.round)
            barFollowers_ = {};
    });
}

void TFormQuorvane::FollowTiles()
{
    if (tiles_.windows.empty())
        return;
    const _TK::_CVec<RECT> bounds = TileBounds(AreaBelowBar(), tiles_.windows.size(), tiles_.sideBySide);
    for (size_t i = 0; i < bounds.size(); ++i) {
        TFormPainter* p = tiles_.windows[i];
        const RECT& was = tiles_.bounds[i];
        // A window moved, resized or maximised since has left its tile.
        if (!p || p->WindowState() != Vcl::wsNormal ||
            QRect(p->Left(), p->Top(), p->Width(), p->Height()) !=
                QRect(was.left, was.top, was.right - was.left, was.bottom - was.top))
            continue;
        const RECT& r = bounds[i];
        p->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    tiles_.bounds = bounds;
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
