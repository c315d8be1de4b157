#include "ui/picture/frame/Regionimage.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// The outline lines of a region frame, none when no frame is shown.
QRegion OptionalOutline(const std::optional<RECT>& outline)
{
    if (!outline)
        return {};
    return Vcl::TImage::OutlineLines(*outline);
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
    const QRegion lines = (OptionalOutline(outline_) + OptionalOutline(outline)) & rect();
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
    QImage image;
    PaintInto(area, image);
    return image;
}

void ARegionImage::PaintInto(const QRect& area, QImage& image) const
{
    RenderInto(area, image);
    if (outline_ && !image.isNull()) {
        const QRect r = area & QRect(0, 0, Shown().Width(), Shown().Height());
        Graphics::InvertFocusRect(image.bits(), image.bytesPerLine(), r.left(), r.top(), r.width(), r.height(),
                                  *outline_);
    }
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
        if (!area.isEmpty()) {
            // Through the kept paint image: drawn at once, before the next part fills it again.
            QImage image = PaintImage(area.size());
            PaintInto(area, image);
            painter.drawImage(area.topLeft(), image);
        }
        // A control larger than its picture shows its parent's colour around it.
        for (const QRect& rest : QRegion(part) - QRegion(area))
            painter.fillRect(rest, around);
    }
}
