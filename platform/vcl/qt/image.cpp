#include "platform/vcl/qt/image.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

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

namespace {

// Copies the bitmap's pixels of r (inside the bitmap) into image, made anew only when it is not an
// unshared opaque image of r's size; a null image when it cannot be had.
void CopyBitmapInto(const Graphics::TBitmap& bitmap, const QRect& r, QImage& image)
{
    if (image.size() != r.size() || image.format() != QImage::Format_RGB32 || !image.isDetached())
        image = QImage(r.size(), QImage::Format_RGB32);
    if (image.isNull())
        return;
    for (int y = 0; y < r.height(); ++y) {
        const auto* in = static_cast<const std::uint32_t*>(bitmap.ScanLine(r.top() + y)) + r.left();
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < r.width(); ++x)
            out[x] = in[x] | 0xFF000000u;
    }
}

} // namespace

// A large image made anew for every paint costs more in fresh memory than the copying of its pixels.
QImage TImage::PaintImage(const QSize& size)
{
    static std::vector<std::uint32_t> pixels;
    const std::size_t count = std::size_t(size.width()) * std::size_t(size.height());
    if (pixels.size() < count) {
        try {
            std::vector<std::uint32_t>().swap(pixels);
            pixels.resize(count);
        } catch (const std::bad_alloc&) {
            return QImage();
        }
    }
    return QImage(reinterpret_cast<uchar*>(pixels.data()), size.width(), size.height(), size.width() * 4,
                  QImage::Format_RGB32);
}

QImage QImageOfBitmap(const Graphics::TBitmap& bitmap, const QRect& area)
{
    QImage image;
    CopyBitmapInto(bitmap, area & QRect(0, 0, bitmap.Width(), bitmap.Height()), image);
    return image;
}

TImage::TImage(QWidget* parent) : QWidget(parent), canvas_(picture_)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    canvas_.OnChange = [this] {
        focusRects_.clear();
        update();
    };
    resize(0, 0);
}

void TImage::ShowShared(const Graphics::TBitmap* bitmap)
{
    if (bitmap)
        picture_.SetSize(0, 0);
    shared_ = bitmap;
    focusRects_.clear();
    update();
}

void TImage::DrawFocusRect(const RECT& rect)
{
    auto same = [&rect](const RECT& r) {
        return r.left == rect.left && r.top == rect.top && r.right == rect.right && r.bottom == rect.bottom;
    };
    // Inverting twice restores: the rectangle drawn before goes (the inversions commute, so the order of
    // the others does not matter).
    auto found = std::find_if(focusRects_.begin(), focusRects_.end(), same);
    if (found != focusRects_.end())
        focusRects_.erase(found);
    else
        focusRects_.push_back(rect);
    update(OutlineLines(rect));
}

QRegion TImage::OutlineLines(const RECT& rect)
{
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0)
        return {};
    QRegion lines(rect.left, rect.top, w, 1);
    lines += QRect(rect.left, rect.bottom - 1, w, 1);
    lines += QRect(rect.left, rect.top, 1, h);
    lines += QRect(rect.right - 1, rect.top, 1, h);
    return lines;
}

QImage TImage::Rendered(const QRect& area) const
{
    QImage image;
    RenderInto(area, image);
    return image;
}

void TImage::RenderInto(const QRect& area, QImage& image) const
{
    const Graphics::TBitmap& shown = Shown();
    const QRect r = area & QRect(0, 0, shown.Width(), shown.Height());
    CopyBitmapInto(shown, r, image);
    if (image.isNull())
        return;
    for (const RECT& rect : focusRects_)
        Graphics::InvertFocusRect(image.bits(), image.bytesPerLine(), r.left(), r.top(), r.width(), r.height(),
                                  rect);
}

void TImage::paintEvent(QPaintEvent* event)
{
    const Graphics::TBitmap& shown = Shown();
    const QRect picture(0, 0, shown.Width(), shown.Height());
    const QColor around = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(Qt::gray);
    QPainter painter(this);
    // Rectangle by rectangle, each the painter's whole clip: the lines of a moved outline make a region
    // whose bounding box can be the whole control, and under a clip of many rectangles every drawn row
    // becomes a span of its own, far slower than a copy of the pixels.
    for (const QRect& part : event->region()) {
        painter.setClipRect(part);
        const QRect area = part & picture;
        if (!area.isEmpty()) {
            // Through the kept paint image: drawn at once, before the next part fills it again.
            QImage image = PaintImage(area.size());
            RenderInto(area, image);
            painter.drawImage(area.topLeft(), image);
        }
        // A control larger than its picture shows its parent's colour around it.
        for (const QRect& rest : QRegion(part) - QRegion(area))
            painter.fillRect(rest, around);
    }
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
