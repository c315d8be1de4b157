#include "platform/vcl/qt/image.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cstring>

namespace Vcl {

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

bool MouseButtonOf(Qt::MouseButton button, TMouseButton& result)
{
    switch (button) {
    case Qt::LeftButton:
        result = mbLeft;
        return true;
    case Qt::RightButton:
        result = mbRight;
        return true;
    case Qt::MiddleButton:
        result = mbMiddle;
        return true;
    default:
        return false;
    }
}

QImage QImageOfBitmap(const Graphics::TBitmap& bitmap, const QRect& area)
{
    QRect r = area & QRect(0, 0, bitmap.Width(), bitmap.Height());
    QImage image(r.size(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < r.height(); ++y) {
        const auto* in = static_cast<const std::uint32_t*>(bitmap.ScanLine(r.top() + y)) + r.left();
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < r.width(); ++x)
            out[x] = in[x] | 0xFF000000u;
    }
    return image;
}

TImage::TImage(QWidget* parent) : QWidget(parent), canvas_(picture_)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    canvas_.OnChange = [this] { update(); };
    resize(0, 0);
}

void TImage::paintEvent(QPaintEvent* event)
{
    QRect area = event->rect() & QRect(0, 0, picture_.Width(), picture_.Height());
    QPainter painter(this);
    if (!area.isEmpty())
        painter.drawImage(area.topLeft(), QImageOfBitmap(picture_, area));
    // A control larger than its picture shows its parent's colour around it.
    QRegion rest = QRegion(event->rect()) - QRegion(area);
    for (const QRect& r : rest)
        painter.fillRect(r, parentWidget() ? parentWidget()->palette().color(QPalette::Window) : Qt::gray);
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (OnMouseDown && MouseButtonOf(event->button(), button))
        OnMouseDown(this, button, ShiftStateOf(event->modifiers(), event->buttons()), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(this, ShiftStateOf(event->modifiers(), event->buttons()), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (OnMouseUp && MouseButtonOf(event->button(), button))
        OnMouseUp(this, button, ShiftStateOf(event->modifiers(), event->buttons()), event->position().toPoint().x(),
                  event->position().toPoint().y());
}

} // namespace Vcl
