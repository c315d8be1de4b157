/*
 * Implements an up-down control from two auto-repeating arrow buttons and a position clamped to
 * [min_, max_]. Step, whether from a button or from an arrow key caught by the event filter on the
 * associated edit, works out the next position (wrapping or stopping at the ends) and passes it to
 * SetPosition. SetPosition clamps it and writes it into the edit's text.
 */
#include "platform/vcl/qt/updown.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace Vcl {

namespace {

QToolButton* arrowButton(QWidget* parent, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // The control never takes the focus from its edit.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TUpDown::TUpDown(QWidget* parent) : QWidget(parent)
{
    // The left arrow steps down and the right arrow steps up, matching the control's horizontal
    // layout.
    ButtonDown = arrowButton(this, Qt::LeftArrow);
    ButtonUp = arrowButton(this, Qt::RightArrow);
    connect(ButtonDown, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(ButtonUp, &QToolButton::clicked, this, [this] { Step(1); });
    // This size is only the starting size: resizeEvent splits whatever width the control ends up
    // with between the two buttons.
    resize(32, 21);
}

void TUpDown::SetRange(int min, int max)
{
    min_ = min;
    // A max below min collapses the range: SetRange(10, 5) gives 10..10.
    max_ = std::max(min, max);
    // Re-clamps the current position to the new range and shows it in the edit.
    SetPosition(position_);
}

void TUpDown::SetPosition(int position)
{
    position_ = std::clamp(position, min_, max_);
    showPosition();
}

void TUpDown::SetAssociate(QLineEdit* edit)
{
    // The previous edit stops sending its keys to this control.
    if (associate_)
        associate_->removeEventFilter(this);
    associate_ = edit;
    if (!edit)
        return;
    edit->installEventFilter(this);
    setGeometry(edit->x() + edit->width(), edit->y(), width(), edit->height());
    showPosition();
}

void TUpDown::Step(int direction)
{
    int next = position_ + direction;
    // For example, with range 0..100 at position 100, Step(1) goes to 0 when wrapping and stays at
    // 100 otherwise.
    if (next > max_)
        next = wrap_ ? min_ : max_;
    else if (next < min_)
        next = wrap_ ? max_ : min_;
    SetPosition(next);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == associate_ && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Consumed, so the edit never sees the arrow key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An odd width gives the extra pixel to the right button: 33 splits into 16 and 17.
    const int half = width() / 2;
    ButtonDown->setGeometry(0, 0, half, height());
    ButtonUp->setGeometry(half, 0, width() - half, height());
}

void TUpDown::showPosition()
{
    if (associate_)
        associate_->setText(QString::number(position_));
}

} // namespace Vcl
