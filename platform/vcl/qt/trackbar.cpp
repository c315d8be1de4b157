/*
 * Makes a horizontal QSlider with tick marks above it that takes the focus by Tab and by click. It
 * reverses the direction of Up, Down, Page Up, Page Down and the wheel, and leaves every other key
 * to QSlider.
 */
#include "platform/vcl/qt/trackbar.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace Vcl {

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::TicksAbove);
    setFocusPolicy(Qt::StrongFocus);
}

void TTrackBar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        triggerAction(SliderSingleStepSub);
        break;
    case Qt::Key_Down:
        triggerAction(SliderSingleStepAdd);
        break;
    case Qt::Key_PageUp:
        triggerAction(SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        triggerAction(SliderPageStepAdd);
        break;
    default:
        QSlider::keyPressEvent(event);
        return;
    }
    // Accepted, so a key the bar has used does not travel on to its parent.
    event->accept();
}

void TTrackBar::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // A copy with both deltas negated, so the slider moves the other way for the same turn of the
    // wheel.
    QWheelEvent turned(event->position(), event->globalPosition(), -event->pixelDelta(), -delta, event->buttons(),
                       event->modifiers(), event->phase(), event->inverted(), event->source());
    QSlider::wheelEvent(&turned);
    // Copied back, so a turn the slider ignored still reaches the parent.
    event->setAccepted(turned.isAccepted());
}

} // namespace Vcl
