#include "platform/vcl/qt/pagecontrol.h"

#include "platform/vcl/qt/bevel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace Vcl {

namespace {

constexpr int kTextMargin = 6;    // between a selector's edge and its caption
constexpr int kVerticalMargin = 4; // above and below the caption
constexpr int kGap = 3;           // between two selectors and below the row
constexpr int kButtonEdge = 2;    // rings of a button-style selector's bevel
constexpr int kFlatEdge = 1;      // rings of a pressed flat selector

} // namespace

// The row of selectors: one widget that draws them all, takes the clicks and, focused, the arrow keys.
class TPageSelectors : public QWidget {
public:
    explicit TPageSelectors(TPageControl* control) : QWidget(control), control_(control)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

    int selectorHeight() const { return fontMetrics().height() + 2 * kVerticalMargin; }

    QRect selectorRect(int index) const
    {
        int left = 0;
        for (int i = 0; i < index; ++i)
            left += selectorWidth(i) + kGap;
        return QRect(left, 0, selectorWidth(index), selectorHeight());
    }

    QSize sizeHint() const override { return QSize(0, selectorHeight() + kGap); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::ButtonText));
        for (int i = 0; i < control_->PageCount(); ++i)
            paintSelector(p, i);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        for (int i = 0; i < control_->PageCount(); ++i) {
            if (selectorRect(i).contains(event->position().toPoint())) {
                setFocus(Qt::MouseFocusReason);
                control_->choose(i);
                return;
            }
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // The arrows stop at the ends; only Ctrl+Tab goes round.
        const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
        if (step == 0 || event->modifiers() != Qt::NoModifier) {
            QWidget::keyPressEvent(event);
            return;
        }
        const int index = control_->ActivePageIndex() + step;
        if (index >= 0 && index < control_->PageCount())
            control_->choose(index);
    }

    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

private:
    int selectorWidth(int index) const
    {
        return fontMetrics().horizontalAdvance(control_->PageCaption(index)) + 2 * kTextMargin;
    }

    void paintSelector(QPainter& p, int index)
    {
        const bool active = index == control_->ActivePageIndex();
        QRect r = selectorRect(index);
        p.fillRect(r, QColorOfTColor(clBtnFace));
        if (control_->Style() == tsButtons)
            DrawBevel(p, r, active ? bvLowered : bvRaised, kButtonEdge);
        else if (active)
            DrawBevel(p, r, bvLowered, kFlatEdge);
        else
            r.adjust(kFlatEdge, kFlatEdge, -kFlatEdge, -kFlatEdge);
        if (control_->Style() == tsFlatButtons && index + 1 < control_->PageCount()) {
            // The separator: an etched line in the middle of the gap.
            QRect line(selectorRect(index).right() + kGap / 2, 0, 2, selectorHeight());
            Frame3D(p, line, clBtnShadow, clBtnHighlight, 1);
        }
        // A pressed selector's caption sits one pixel lower and further right, as on a pressed button.
        const QRect text = active ? r.translated(1, 1) : r;
        p.drawText(text, Qt::AlignCenter, control_->PageCaption(index));
        if (active && hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = r.adjusted(1, 1, -1, -1);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
        }
    }

    TPageControl* control_;
};

TPageControl::TPageControl(QWidget* parent, TTabStyle style)
    : QWidget(parent), style_(style), selectors_(new TPageSelectors(this)), stack_(new QStackedWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(selectors_);
    layout->addWidget(stack_, 1);
    const auto keys = {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), true},
                       std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), false},
                       std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), false}};
    for (const auto& [sequence, forward] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, next = forward] { SelectNextPage(next); });
    }
}

QWidget* TPageControl::AddPage(const QString& caption)
{
    auto* sheet = new QWidget;
    captions_.push_back(caption);
    stack_->addWidget(sheet);
    if (active_ < 0)
        SetActivePageIndex(0);
    selectors_->update();
    return sheet;
}

QWidget* TPageControl::Page(int index) const
{
    return stack_->widget(index);
}

void TPageControl::SetActivePage(QWidget* sheet)
{
    const int index = stack_->indexOf(sheet);
    if (index >= 0)
        SetActivePageIndex(index);
}

void TPageControl::SetActivePageIndex(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    active_ = index;
    stack_->setCurrentIndex(index);
    selectors_->update();
}

void TPageControl::SelectNextPage(bool forward)
{
    if (PageCount() == 0)
        return;
    choose((active_ + (forward ? 1 : PageCount() - 1)) % PageCount());
}

QWidget* TPageControl::Selectors() const
{
    return selectors_;
}

QRect TPageControl::SelectorRect(int index) const
{
    return selectors_->selectorRect(index);
}

void TPageControl::choose(int index)
{
    if (index == active_)
        return;
    SetActivePageIndex(index);
    if (OnChange)
        OnChange();
}

} // namespace Vcl
