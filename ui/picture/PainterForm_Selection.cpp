// Selection editing of a picture window, with the mouse and the keys, and the window's other shortcuts
// (scrolling, undo and redo). The view frame holds the selection as its region; SelStatus says which
// edges the mouse and the arrow keys move.
#include "ui/picture/PainterForm.h"

#include "ui/services/Preference.h"

#include <algorithm>
#include <cmath>

namespace {

bool MovesLeft(std::uint8_t s)
{
    return s == SelLeft || s == SelUpLeft || s == SelDownLeft;
}

bool MovesTop(std::uint8_t s)
{
    return s == SelUp || s == SelUpLeft || s == SelUpRight;
}

bool MovesRight(std::uint8_t s)
{
    return s == SelRight || s == SelUpRight || s == SelDownRight;
}

bool MovesBottom(std::uint8_t s)
{
    return s == SelDown || s == SelDownLeft || s == SelDownRight;
}

// A picture position as an edge, truncated toward zero. Far outside the picture (a drag across the
// screen at a small zoom) it is held to a range that the edge setters clamp without overflow.
LONG Edge(double position)
{
    return static_cast<LONG>(std::trunc(std::clamp(position, -1e9, 1e9)));
}

// Where one side of the whole rectangle goes when it is centred on the picture position p: its size kept,
// inside 0 .. limit.
void CentreSpan(double p, LONG limit, LONG& low, LONG& high)
{
    const LONG size = high - low;
    low = Edge(p - size / 2);
    high = low + size;
    if (high > limit) {
        high = limit;
        low = high - size;
    }
    if (low < 0) {
        low = 0;
        high = size;
    }
}

} // namespace

void TFormPainter::CreateSelectionActions()
{
    ActionList = new TActionList(this);
    const QString selection = QStringLiteral("選択");
    const QString undo = QStringLiteral("アンドゥ");
    auto add = [this](const char* name, const QKeySequence& keys, const QString& category,
                      std::function<void()> run) {
        TAction* a = ActionList->Add(QString::fromLatin1(name), keys);
        a->setObjectName(QString::fromLatin1(name));
        a->setProperty("category", category);
        a->OnExecute = [run = std::move(run)](TAction*) { run(); };
        return a;
    };
    TControlScrollBar& h = FramePainter->HorzScrollBar;
    TControlScrollBar& v = FramePainter->VertScrollBar;
    auto scroll = [](TControlScrollBar& bar, int delta) { bar.SetPosition(bar.Position() + delta); };
    TFramePainter* f = FramePainter;

    ActionLargeUp = add("ActionLargeUp", Qt::CTRL | Qt::Key_Up, selection, [=, &v] { scroll(v, -f->ClientHeight()); });
    ActionLargeDown = add("ActionLargeDown", Qt::CTRL | Qt::Key_Down, selection, [=, &v] { scroll(v, f->ClientHeight()); });
    ActionLargeLeft = add("ActionLargeLeft", Qt::CTRL | Qt::Key_Left, selection, [=, &h] { scroll(h, -f->ClientWidth()); });
    ActionLargeRight = add("ActionLargeRight", Qt::CTRL | Qt::Key_Right, selection, [=, &h] { scroll(h, f->ClientWidth()); });
    ActionPageUp = add("ActionPageUp", Qt::Key_PageUp, selection, [=, &v] { scroll(v, -f->ClientHeight()); });
    ActionPageDown = add("ActionPageDown", Qt::Key_PageDown, selection, [=, &v] { scroll(v, f->ClientHeight()); });
    ActionSmallUp = add("ActionSmallUp", Qt::Key_Up, selection, [=, &v] { scroll(v, -4); });
    ActionSmallDown = add("ActionSmallDown", Qt::Key_Down, selection, [=, &v] { scroll(v, 4); });
    ActionSmallLeft = add("ActionSmallLeft", Qt::Key_Left, selection, [=, &h] { scroll(h, -4); });
    ActionSmallRight = add("ActionSmallRight", Qt::Key_Right, selection, [=, &h] { scroll(h, 4); });

    ActionSelSmallUp = add("ActionSelSmallUp", Qt::SHIFT | Qt::Key_Up, selection, [this] { StepSelection(0, -1); });
    ActionSelSmallDown = add("ActionSelSmallDown", Qt::SHIFT | Qt::Key_Down, selection, [this] { StepSelection(0, 1); });
    ActionSelSmallLeft = add("ActionSelSmallLeft", Qt::SHIFT | Qt::Key_Left, selection, [this] { StepSelection(-1, 0); });
    ActionSelSmallRight = add("ActionSelSmallRight", Qt::SHIFT | Qt::Key_Right, selection, [this] { StepSelection(1, 0); });
    ActionSelLargeUp = add("ActionSelLargeUp", Qt::CTRL | Qt::SHIFT | Qt::Key_Up, selection, [this] { StepSelection(0, -10); });
    ActionSelLargeDown = add("ActionSelLargeDown", Qt::CTRL | Qt::SHIFT | Qt::Key_Down, selection, [this] { StepSelection(0, 10); });
    ActionSelLargeLeft = add("ActionSelLargeLeft", Qt::CTRL | Qt::SHIFT | Qt::Key_Left, selection, [this] { StepSelection(-10, 0); });
    ActionSelLargeRight = add("ActionSelLargeRight", Qt::CTRL | Qt::SHIFT | Qt::Key_Right, selection, [this] { StepSelection(10, 0); });

    ActionSelChangeStatus = add("ActionSelChangeStatus", Qt::Key_Tab, selection, [this] {
        // Clockwise along the edges; a corner goes to the opposite one.
        static const std::uint8_t next[] = {SelUp,       SelRight,   SelDown,   SelLeft,      SelDownRight,
                                            SelDownLeft, SelUpRight, SelUpLeft, SelWholeMove, SelNone};
        ForgetLostSelection();
        SetSelectStatus(next[std::min<std::uint8_t>(SelStatus, SelNone)]);
    });
    ActionSelStart = add("ActionSelStart", Qt::CTRL | Qt::Key_E, selection, [this] {
        ForgetLostSelection();
        if (SelStatus == SelNone)
            SetSelectStatus(SelLeft);
    });
    ActionSelCancel = add("ActionSelCancel", Qt::Key_Escape, selection, [this] {
        ForgetLostSelection();
        if (SelStatus != SelNone)
            SetSelectStatus(SelNone);
    });
    ActionUndo = add("ActionUndo", Qt::CTRL | Qt::Key_Z, undo, [this] { Undo(); });
    ActionRedo = add("ActionRedo", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, undo, [this] { Redo(); });

    Vcl::TImage* image = FramePainter->Image;
    image->OnMouseDown = [this](QObject* s, Vcl::TMouseButton b, Vcl::TShiftState sh, int x, int y) {
        FramePainterImageMouseDown(s, b, sh, x, y);
    };
    image->OnMouseMove = [this](QObject* s, Vcl::TShiftState sh, int x, int y) { FramePainterImageMouseMove(s, sh, x, y); };
    image->OnMouseUp = [this](QObject* s, Vcl::TMouseButton b, Vcl::TShiftState sh, int x, int y) {
        FramePainterImageMouseUp(s, b, sh, x, y);
    };
}

void TFormPainter::ForgetLostSelection()
{
    if (!FramePainter->RegionShown)
        SelStatus = SelNone;
}

bool TFormPainter::SetSelectStatus(std::uint8_t code)
{
    ForgetLostSelection();
    if (code != SelStatus) {
        if (code == SelNone) {
            FramePainter->HideRegion();
        } else {
            FramePainter->ShowRegion();
            // The whole-rectangle mode starting from nothing takes the recorded size at the top-left.
            if (SelStatus == SelNone && code == SelWholeMove) {
                const APreference* p = APreference::Instance();
                FramePainter->SetRegion(RECT{0, 0, p->SelDx, p->SelDy});
            }
        }
        SelStatus = code;
    }
    UpdateStatus();
    return true;
}

bool TFormPainter::RecordSelectionSize()
{
    ForgetLostSelection();
    if (SelStatus == SelNone)
        return false;
    const RECT& r = FramePainter->Region;
    APreference* p = APreference::Instance();
    p->SelDx = r.right - r.left;
    p->SelDy = r.bottom - r.top;
    return true;
}

void TFormPainter::StepSelection(int dx, int dy)
{
    ForgetLostSelection();
    const std::uint8_t s = SelStatus;
    const RECT r = FramePainter->Region;
    if (s == SelWholeMove) {
        if (!Picture)
            return;
        // The rectangle moves as far as the border lets it (m the room, at most the step), its size kept.
        const int d = dx + dy;
        int m;
        if (dx != 0)
            m = d < 0 ? std::min<int>(-d, r.left) : std::min<int>(d, Picture->width - r.right);
        else
            m = d < 0 ? std::min<int>(-d, r.top) : std::min<int>(d, Picture->height - r.bottom);
        if (m > 0) {
            const int by = d < 0 ? -m : m;
            RECT moved = r;
            if (dx != 0) {
                moved.left += by;
                moved.right += by;
            } else {
                moved.top += by;
                moved.bottom += by;
            }
            FramePainter->SetRegion(moved);
        }
    } else if (dx != 0 && MovesLeft(s)) {
        FramePainter->SetRegionLeft(r.left + dx);
    } else if (dx != 0 && MovesRight(s)) {
        FramePainter->SetRegionRight(r.right + dx);
    } else if (dy != 0 && MovesTop(s)) {
        FramePainter->SetRegionTop(r.top + dy);
    } else if (dy != 0 && MovesBottom(s)) {
        FramePainter->SetRegionBottom(r.bottom + dy);
    } else {
        return; // the status moves nothing along this axis: no refresh either
    }
    UpdateStatus();
}

void TFormPainter::MoveSelectionTo(int x, int y)
{
    const double s = FramePainter->ImageScale();
    // Nothing shown (or shown at no size): no pixel lies under the mouse.
    if (!(s > 0) || !Picture)
        return;
    const double px = x / s;
    const double py = y / s;
    RECT r = FramePainter->Region;
    if (SelStatus == SelWholeMove) {
        CentreSpan(px, Picture->width, r.left, r.right);
        CentreSpan(py, Picture->height, r.top, r.bottom);
    } else {
        // The pixel under the mouse becomes the first or the last selected one.
        if (MovesLeft(SelStatus))
            r.left = Edge(px);
        if (MovesTop(SelStatus))
            r.top = Edge(py);
        if (MovesRight(SelStatus))
            r.right = Edge(px + 1.0);
        if (MovesBottom(SelStatus))
            r.bottom = Edge(py + 1.0);
    }
    FramePainter->SetRegion(r);
    UpdateStatus();
}

void TFormPainter::FramePainterImageMouseDown(QObject* sender, Vcl::TMouseButton button, Vcl::TShiftState shift,
                                              int x, int y)
{
    if (button == Vcl::mbRight) {
        FramePainter->FrameMouseDown(sender, button, shift, x, y);
        return;
    }
    if (button != Vcl::mbLeft)
        return;
    ForgetLostSelection();
    if (SelStatus == SelNone)
        return;
    selectionDragging_ = true;
    MoveSelectionTo(x, y);
}

void TFormPainter::FramePainterImageMouseMove(QObject* sender, Vcl::TShiftState shift, int x, int y)
{
    FramePainter->FrameMouseMove(sender, shift, x, y);
    if (!selectionDragging_ || !(shift & Vcl::ssLeft))
        return;
    // The image keeps the mouse while its button is held, so a drag beyond the picture comes here too and
    // the edges stop at the border.
    ForgetLostSelection();
    if (SelStatus != SelNone)
        MoveSelectionTo(x, y);
}

void TFormPainter::FramePainterImageMouseUp(QObject* sender, Vcl::TMouseButton button, Vcl::TShiftState shift,
                                            int x, int y)
{
    FramePainter->FrameMouseUp(sender, button, shift, x, y);
    if (button == Vcl::mbLeft)
        selectionDragging_ = false;
}
