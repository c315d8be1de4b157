// The image control of the toolkit layer: a child widget that shows a bitmap at 1:1 from its top-left
// corner (its own, with a canvas to draw on it, or another's pixels shared without a copy), inverting
// focus rectangles over what it shows, and the class library's mouse events.
#pragma once

#include "platform/vcl/core/bitmap.h"
#include "platform/vcl/core/canvas.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace Vcl {

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Keys and buttons held during a mouse event, as a set of bits.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 0x01;
constexpr TShiftState ssAlt = 0x02;
constexpr TShiftState ssCtrl = 0x04;
constexpr TShiftState ssLeft = 0x08;
constexpr TShiftState ssRight = 0x10;
constexpr TShiftState ssMiddle = 0x20;

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// False for a button the class library does not know.
bool MouseButtonOf(Qt::MouseButton button, TMouseButton& result);

// Mouse events with the sending control; coordinates are the sender's client coordinates.
using TMouseEvent = std::function<void(QObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(QObject* sender, TShiftState shift, int x, int y)>;

class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent);

    // The image's own bitmap, 0 x 0 at creation, shown unless a shared bitmap is.
    Graphics::TBitmap& Picture() { return picture_; }
    const Graphics::TBitmap& Picture() const { return picture_; }
    // The canvas of that bitmap; drawing through it repaints the control.
    Graphics::TCanvas* Canvas() { return &canvas_; }

    // Shows the pixels of another bitmap without copying them and never writes into them; the own bitmap
    // is emptied, as it would only hold a second copy. nullptr shows the own bitmap again. The caller
    // keeps the bitmap alive while it is shown; a change of its size is safe (what lies outside is not
    // shown), a change of its pixels shows at the next paint.
    void ShowShared(const Graphics::TBitmap* bitmap);
    const Graphics::TBitmap* Shared() const { return shared_; }
    // The bitmap shown: the shared one, else the own.
    const Graphics::TBitmap& Shown() const { return shared_ ? *shared_ : picture_; }

    // A focus rectangle (the canvas's inverting dotted outline) over the shown pixels, applied as the
    // image paints, never written into a bitmap: drawing the same rectangle again removes it, and new
    // pixels (a drawing on the canvas, ShowShared) remove them all, as drawing over them would.
    void DrawFocusRect(const RECT& rect);
    // The shown pixels of an area (clipped to the shown bitmap) with the focus rectangles over them, as
    // the image paints them.
    QImage Rendered(const QRect& area) const;
    // The same into image, which is reused when it is an unshared image of the area's size. A control that
    // draws more over its picture does it here, and its paints and Rendered follow.
    virtual void RenderInto(const QRect& area, QImage& image) const;
    // An image of that size over pixels kept from one paint to the next for the paint events (GUI thread
    // only), grown to the largest size asked for; its pixels stay valid until the next call. A null
    // image when the memory cannot be had.
    static QImage PaintImage(const QSize& size);

    // Bounds in the parent's client coordinates.
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

public:
    // The four one-pixel lines of a rectangle's outline (empty for an empty rectangle).
    static QRegion OutlineLines(const RECT& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Graphics::TBitmap picture_;
    Graphics::TCanvas canvas_;
    const Graphics::TBitmap* shared_ = nullptr;
    // Each rectangle drawn an odd number of times, in the order drawn.
    std::vector<RECT> focusRects_;
};

// The pixels of a bitmap area as an opaque Qt image (the spare byte does not become transparency).
QImage QImageOfBitmap(const Graphics::TBitmap& bitmap, const QRect& area);

} // namespace Vcl
