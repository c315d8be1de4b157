#include "ui/picture/frame/Regionimage.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// The four one-pixel lines of a rectangle's outline.
QRegion OutlineLines(const std::optional<RECT>& outline)
{
    if (!outline)
        return {};
    const RECT& r = *outline;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return {};
    QRegion lines(r.left, r.top, w, 1);
    lines += QRect(r.left, r.bottom - 1, w, 1);
    lines += QRect(r.left, r.top, 1, h);
    lines += QRect(r.right - 1, r.top, 1, h);
    return lines;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

void ARegionImage::SetOutline(const std::optional<RECT>& outline)
{
    if (outline_.has_value() == outline.has_value() && (!outline || SameRect(*outline_, *outline)))
        return;
    const QRegion lines = (OutlineLines(outline_) + OutlineLines(outline)) & rect();
    outline_ = outline;
    pending_ += lines;
    update(lines);
}

void ARegionImage::Update()
{
    const QRegion lines = pending_;
    pending_ = QRegion();
    if (!lines.isEmpty())
        repaint(lines);
}

QImage ARegionImage::Painted(const QRect& area) const
{
    QImage image = Rendered(area);
    if (outline_ && !image.isNull()) {
        const QRect r = area & QRect(0, 0, Shown().Width(), Shown().Height());
        Graphics::InvertFocusRect(image.bits(), image.bytesPerLine(), r.left(), r.top(), r.width(), r.height(),
                                  *outline_);
    }
    return image;
}

void ARegionImage::paintEvent(QPaintEvent* event)
{
    const QRect shown(0, 0, Shown().Width(), Shown().Height());
    const QColor around = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(Qt::gray);
    QPainter painter(this);
    // Rectangle by rectangle, each the painter's whole clip: the lines of a moved outline make a region
    // whose bounding box can be the whole view, and under a clip of many rectangles every drawn row
    // becomes a span of its own, far slower than a copy of the pixels.
    for (const QRect& part : event->region()) {
        painter.setClipRect(part);
        const QRect area = part & shown;
        if (!area.isEmpty())
            painter.drawImage(area.topLeft(), Painted(area));
        // A control larger than its picture shows its parent's colour around it.
        for (const QRect& rest : QRegion(part) - QRegion(area))
            painter.fillRect(rest, around);
    }
}
