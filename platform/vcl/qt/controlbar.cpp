#include "platform/vcl/qt/controlbar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <map>

namespace Vcl {

TControlBar::TControlBar(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void TControlBar::AddBand(QWidget* control, int left, int top, bool visible)
{
    control->setParent(this);
    bands_.push_back({control, left, top, visible});
    Relayout();
}

TControlBar::ABand* TControlBar::find(const QWidget* control)
{
    for (ABand& b : bands_)
        if (b.control == control)
            return &b;
    return nullptr;
}

const TControlBar::ABand* TControlBar::find(const QWidget* control) const
{
    return const_cast<TControlBar*>(this)->find(control);
}

int TControlBar::BandLeft(const QWidget* control) const
{
    const ABand* b = find(control);
    return !b ? 0 : b->visible ? b->control->x() : b->left;
}

int TControlBar::BandTop(const QWidget* control) const
{
    const ABand* b = find(control);
    return !b ? 0 : b->visible ? b->control->y() : b->top;
}

bool TControlBar::BandVisible(const QWidget* control) const
{
    const ABand* b = find(control);
    return b && b->visible;
}

void TControlBar::SetBandLeft(QWidget* control, int left)
{
    if (ABand* b = find(control)) {
        b->left = left;
        Relayout();
    }
}

void TControlBar::SetBandTop(QWidget* control, int top)
{
    if (ABand* b = find(control)) {
        b->top = top;
        Relayout();
    }
}

void TControlBar::SetBandVisible(QWidget* control, bool visible)
{
    if (ABand* b = find(control)) {
        b->visible = visible;
        Relayout();
    }
}

std::vector<QWidget*> TControlBar::Bands() const
{
    std::vector<QWidget*> controls;
    for (const ABand& b : bands_)
        controls.push_back(b.control);
    return controls;
}

namespace {

// The size a control asks for.
QSize NaturalSize(const QWidget* control)
{
    return control->sizeHint().expandedTo(control->minimumSize());
}

} // namespace

int TControlBar::rowHeight() const
{
    int h = 0;
    for (const ABand& b : bands_)
        h = std::max(h, NaturalSize(b.control).height());
    return h + InsetTop + InsetBottom;
}

void TControlBar::Relayout()
{
    if (layingOut_)
        return;
    layingOut_ = true;
    const int rh = rowHeight();

    // Rows from the tops, in order; empty rows close up.
    std::map<int, std::vector<size_t>> rows; // by row number, the bands in index order
    for (size_t i = 0; i < bands_.size(); ++i) {
        ABand& b = bands_[i];
        b.control->setVisible(b.visible);
        if (b.visible)
            rows[std::max(0, (b.top - InsetTop + rh / 2) / rh)].push_back(i);
    }
    int rowIndex = 0;
    for (auto& [number, members] : rows) {
        for (size_t i : members) {
            // Rows close up for good: a band dragged to a row later meets the others under one top.
            bands_[i].top = rowIndex * rh + InsetTop;
            QWidget* c = bands_[i].control;
            c->setGeometry(c->x(), bands_[i].top, NaturalSize(c).width(), rh - InsetTop - InsetBottom);
        }
        ++rowIndex;
    }
    // Row by row from the left: the handler sees each control at its place, the bands before it at their
    // widths and the ones after it at their own.
    const QRect insets(QPoint(InsetLeft, InsetTop), QPoint(InsetRight, InsetBottom));
    for (auto& [number, members] : rows) {
        std::stable_sort(members.begin(), members.end(),
                         [this](size_t a, size_t b) { return bands_[a].left < bands_[b].left; });
        placeRow(members);
        if (!OnBandInfo)
            continue;
        for (size_t i : members) {
            QWidget* c = bands_[i].control;
            int width = c->width();
            OnBandInfo(c, insets, width);
            c->resize(std::max(0, width), c->height());
            placeRow(members);
        }
    }

    const int height = rowIndex * rh;
    const bool changed = height != this->height();
    setFixedHeight(height);
    layingOut_ = false;
    update();
    if (changed)
        emit Resized();
}

void TControlBar::placeRow(const std::vector<size_t>& members)
{
    std::vector<int> lefts;
    lefts.reserve(members.size());
    // Each band where it was asked to stand, past the band before it.
    auto pushRight = [&] {
        int x = 0; // the right edge of the band before
        for (size_t k = 0; k < members.size(); ++k) {
            const QWidget* c = bands_[members[k]].control;
            lefts[k] = std::max(lefts[k], x + InsetLeft);
            x = lefts[k] + c->width() + InsetRight;
        }
    };
    for (size_t i : members)
        lefts.push_back(bands_[i].left);
    pushRight();
    // None past the bar's right edge, as far as the bands before it leave room: a row too full for the
    // bar runs past the edge rather than overlap.
    int edge = width();
    for (size_t k = members.size(); k-- > 0;) {
        lefts[k] = std::min(lefts[k], edge - InsetRight - bands_[members[k]].control->width());
        edge = lefts[k] - InsetLeft;
    }
    pushRight();
    for (size_t k = 0; k < members.size(); ++k) {
        QWidget* c = bands_[members[k]].control;
        c->move(lefts[k], c->y());
    }
}

void TControlBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int rh = rowHeight();
    for (const ABand& b : bands_) {
        if (!b.visible)
            continue;
        const int top = b.control->y() - InsetTop;
        for (int x : {b.control->x() - 9, b.control->x() - 6}) {
            p.setPen(palette().color(QPalette::Light));
            p.drawLine(x, top + 3, x, top + rh - 4);
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(x + 1, top + 3, x + 1, top + rh - 4);
        }
    }
}

void TControlBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

int TControlBar::bandAtGrip(const QPoint& point) const
{
    const int rh = rowHeight();
    for (size_t i = 0; i < bands_.size(); ++i) {
        const ABand& b = bands_[i];
        const QPoint at = b.control->pos();
        if (b.visible && point.x() >= at.x() - InsetLeft && point.x() < at.x() && point.y() >= at.y() - InsetTop &&
            point.y() < at.y() - InsetTop + rh)
            return static_cast<int>(i);
    }
    return -1;
}

void TControlBar::mousePressEvent(QMouseEvent* event)
{
    dragged_ = event->button() == Qt::LeftButton ? bandAtGrip(event->position().toPoint()) : -1;
    if (dragged_ >= 0)
        dragOffset_ = event->position().toPoint().x() - bands_[dragged_].control->x();
    QWidget::mousePressEvent(event);
}

void TControlBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (dragged_ < 0) {
        setCursor(bandAtGrip(pos) >= 0 ? Qt::SizeAllCursor : Qt::ArrowCursor);
        return;
    }
    // The band follows the mouse along its row, or to the row under the mouse (below the last row: a new
    // one).
    const int rh = rowHeight();
    ABand& b = bands_[dragged_];
    dragMoved_ = true;
    b.left = std::max(InsetLeft, pos.x() - dragOffset_);
    b.top = (pos.y() < 0 ? 0 : pos.y() / rh) * rh + InsetTop;
    Relayout();
}

void TControlBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Once a band is dropped, every band keeps the place where it is shown, as after a restart: a band
    // pushed along (past a band before it, or to the end of a row that a band fills) is ordered by that
    // place when the next band is dropped, not by where it was once asked to stand.
    if (dragged_ >= 0 && dragMoved_)
        for (ABand& b : bands_)
            if (b.visible)
                b.left = b.control->x();
    dragged_ = -1;
    dragMoved_ = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace Vcl
