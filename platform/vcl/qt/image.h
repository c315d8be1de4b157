// The image control of the toolkit layer: a child widget that shows a bitmap of its own at 1:1 from its
// top-left corner, with a canvas to draw on that bitmap and the class library's mouse events.
#pragma once

#include "platform/vcl/core/bitmap.h"
#include "platform/vcl/core/canvas.h"

#include <QWidget>

#include <functional>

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

    // The graphic the image shows: always a bitmap, 0 x 0 at creation.
    Graphics::TBitmap& Picture() { return picture_; }
    const Graphics::TBitmap& Picture() const { return picture_; }
    // The canvas of that bitmap; drawing through it repaints the control.
    Graphics::TCanvas* Canvas() { return &canvas_; }

    // Bounds in the parent's client coordinates.
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Graphics::TBitmap picture_;
    Graphics::TCanvas canvas_;
};

// The pixels of a bitmap area as an opaque Qt image (the spare byte does not become transparency).
QImage QImageOfBitmap(const Graphics::TBitmap& bitmap, const QRect& area);

} // namespace Vcl
