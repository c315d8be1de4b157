/*
 * Shows one bitmap in a scrollable viewport at a chosen zoom and keeps a selection rectangle on it
 * in picture pixels. SetPicture sizes and centres the image. layoutChildren decides which scroll
 * bars show and offsets the image by their positions. The region setters clamp the rectangle to
 * the bitmap and redraw its outline in displayed pixels through DrawRegionFrame. Mouse events from
 * the frame and from the image both go through the On* handlers; a right drag on an image larger
 * than the viewport pans it, with the cursor confined until release or focus loss.
 */
#include "ui/picture/frame/PainterFrame.h"

#include "platform/vcl/core/screen.h"
#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/windowmap.h"
#include "ui/picture/frame/Stretchdraw.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <optional>

int TControlScrollBar::Position() const
{
    return bar_->value();
}

void TControlScrollBar::SetPosition(int position)
{
    // Out-of-range positions are held to the bar's range: with maximum 120, SetPosition(150) gives
    // 120 and SetPosition(-4) gives 0.
    bar_->setValue(std::clamp(position, 0, bar_->maximum()));
}

int TControlScrollBar::Range() const
{
    return bar_->maximum();
}

bool TControlScrollBar::Showing() const
{
    return !bar_->isHidden();
}

TFramePainter::TFramePainter(QWidget* parent)
    : QWidget(parent), Image(nullptr), HorzScrollBar(nullptr), VertScrollBar(nullptr)
{
    setObjectName("FramePainter");
    resize(604, 388);
    setFocusPolicy(Qt::StrongFocus);
    viewport_ = new QWidget(this);
    viewport_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_->hide();
    vbar_->hide();
    HorzScrollBar = TControlScrollBar(hbar_);
    VertScrollBar = TControlScrollBar(vbar_);
    Image = new ARegionImage(viewport_);
    Image->setObjectName("Image");
    Image->SetBounds(0, 0, 0, 0);
    setAutoFillBackground(true);
    SetBackColor(clGray);

    OnMouseDown = [this](QObject* s, Vcl::TMouseButton b, Vcl::TShiftState sh, int x, int y) {
        FrameMouseDown(s, b, sh, x, y);
    };
    OnMouseMove = [this](QObject* s, Vcl::TShiftState sh, int x, int y) { FrameMouseMove(s, sh, x, y); };
    OnMouseUp = [this](QObject* s, Vcl::TMouseButton b, Vcl::TShiftState sh, int x, int y) {
        FrameMouseUp(s, b, sh, x, y);
    };
    // The image shares the frame's handlers, so only the sender tells the two apart;
    // FrameMouseDown pans only for the image.
    Image->OnMouseDown = OnMouseDown;
    Image->OnMouseMove = OnMouseMove;
    Image->OnMouseUp = OnMouseUp;

    // The scroll positions move the image; the viewport passes its presses on to the frame.
    connect(hbar_, &QScrollBar::valueChanged, this, [this] { layoutChildren(); });
    connect(vbar_, &QScrollBar::valueChanged, this, [this] { layoutChildren(); });
    viewport_->installEventFilter(this);
    layoutChildren();
}

TFramePainter::~TFramePainter()
{
    // Destroying the frame mid-pan still frees the cursor clip and the mouse capture.
    if (Dragging)
        endPan();
    ForgetWidget(this);
}

int TFramePainter::ClientWidth() const
{
    return viewport_->width();
}

int TFramePainter::ClientHeight() const
{
    return viewport_->height();
}

POINT TFramePainter::ClientToScreen(POINT point) const
{
    QPoint g = viewport_->mapToGlobal(QPoint(point.x, point.y));
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        g -= screen->geometry().topLeft();
    return POINT{g.x(), g.y()};
}

HWND TFramePainter::Handle() const
{
    return RegisterWidgetHandle(const_cast<TFramePainter*>(this));
}

// Width and height are 0 when there is no bitmap, or when the bitmap is empty in fit mode. Fit
// example: a 600x400 frame and a 1200x600 bitmap give s = min(0.5, 0.667) = 0.5, so 600x300. Fixed
// zooms use integer division, so a 1001-pixel width at 25 % shows 250. The default case covers 100
// % and any other value.
void TFramePainter::displaySize(int& width, int& height) const
{
    width = height = 0;
    if (!Bitmap)
        return;
    const int w = Bitmap->Width();
    const int h = Bitmap->Height();
    switch (Zoom) {
    case dsAdjust: {
        if (w <= 0 || h <= 0)
            return;
        double s = std::min(static_cast<double>(Width()) / w, static_cast<double>(Height()) / h);
        width = static_cast<int>(std::trunc(w * s));
        height = static_cast<int>(std::trunc(h * s));
        break;
    }
    case dsS0025:
        width = w / 4;
        height = h / 4;
        break;
    case dsS0050:
        width = w / 2;
        height = h / 2;
        break;
    case dsS0200:
        width = 2 * w;
        height = 2 * h;
        break;
    case dsS0400:
        width = 4 * w;
        height = 4 * h;
        break;
    default:
        width = w;
        height = h;
        break;
    }
}

// Resets both scroll positions and centres an image smaller than the frame; a larger one starts at
// 0. Example: an image 400 wide in a frame 600 wide gets left 100.
void TFramePainter::placeImage(int width, int height)
{
    hbar_->setValue(0);
    vbar_->setValue(0);
    imageLeft_ = std::max(0, (Width() - width) / 2);
    imageTop_ = std::max(0, (Height() - height) / 2);
    Image->resize(width, height);
    layoutChildren();
}

void TFramePainter::layoutChildren()
{
    // setRange and setValue can emit valueChanged, which calls back into this method; the flag
    // turns that nested call into a no-op.
    if (layingOut_)
        return;
    layingOut_ = true;
    const int extentW = Image->width() > 0 ? imageLeft_ + Image->width() : 0;
    const int extentH = Image->height() > 0 ? imageTop_ + Image->height() : 0;
    const int barW = vbar_->sizeHint().width();
    const int barH = hbar_->sizeHint().height();
    // As the class library does: a bar appears when the contents pass the room the other bar leaves.
    bool needH = extentW > Width();
    bool needV = extentH > Height();
    // Each bar narrows the room left for the other, so two passes let that settle. Example with
    // 16-pixel bars, a 600x400 frame and contents 590x500: the vertical bar is needed, which
    // leaves 584 pixels of width, so the horizontal bar appears too.
    for (int i = 0; i < 2; ++i) {
        needH = extentW > Width() - (needV ? barW : 0);
        needV = extentH > Height() - (needH ? barH : 0);
    }
    const int clientW = std::max(0, Width() - (needV ? barW : 0));
    const int clientH = std::max(0, Height() - (needH ? barH : 0));
    viewport_->setGeometry(0, 0, clientW, clientH);
    // Each range is how far the contents pass the client area, and each page step is the client
    // size; at least 1, so an empty client still has a valid step.
    hbar_->setRange(0, std::max(0, extentW - clientW));
    hbar_->setPageStep(std::max(1, clientW));
    vbar_->setRange(0, std::max(0, extentH - clientH));
    vbar_->setPageStep(std::max(1, clientH));
    hbar_->setGeometry(0, clientH, clientW, barH);
    vbar_->setGeometry(clientW, 0, barW, clientH);
    hbar_->setVisible(needH);
    vbar_->setVisible(needV);
    // The image sits at its centring offset minus the scroll position, so moving a bar moves the
    // picture.
    Image->move(imageLeft_ - hbar_->value(), imageTop_ - vbar_->value());
    layingOut_ = false;
}

// Without keepRegion the selection is hidden. The layout and scroll positions are kept only when
// asked for and when the old and new bitmaps have the same size. A display size of zero clears the
// image instead of showing it.
void TFramePainter::SetPicture(PMemBitmap bitmap, bool keepLayout, bool keepRegion)
{
    RegionShown = RegionShown && keepRegion;
    const bool keep = keepLayout && Bitmap && bitmap && Bitmap->Width() == bitmap->Width() &&
                      Bitmap->Height() == bitmap->Height();
    Bitmap = bitmap;
    int dw, dh;
    displaySize(dw, dh);
    // A zero size also comes from a tiny picture at a small zoom: a 3x3 bitmap at 25 % gives 0x0
    // and takes the clearing branch.
    if (dw != 0 && dh != 0) {
        if (!keep)
            placeImage(dw, dh);
        if (Zoom == dsS0100) {
            // At full size the image shows the picture's own pixels: no second copy of a large picture.
            Image->ShowShared(bitmap.Get());
            shared_ = bitmap;
        } else {
            // Scaled first: should that fail, the image still shows what it showed.
            ResizeImageFast(bitmap, Image, dw, dh);
            Image->ShowShared(nullptr);
            shared_ = PMemBitmap();
        }
    } else {
        if (!keep) {
            hbar_->setValue(0);
            vbar_->setValue(0);
        }
        imageLeft_ = imageTop_ = 0;
        Image->SetBounds(0, 0, 0, 0);
        Image->ShowShared(nullptr);
        shared_ = PMemBitmap();
        Image->Picture().SetSize(0, 0);
        layoutChildren();
    }
    DrawRegionFrame();
}

void TFramePainter::SetPictureZoom(PMemBitmap bitmap, DisplaySize zoom, bool keepRegion)
{
    Zoom = zoom;
    SetPicture(bitmap, false, keepRegion);
}

// A region that is already shown keeps its current rectangle; only a newly shown region starts as
// the whole bitmap.
void TFramePainter::ShowRegion()
{
    if (Bitmap && !RegionShown) {
        Region = RECT{0, 0, Bitmap->Width(), Bitmap->Height()};
        RegionShown = true;
        // The whole picture's frame lies outside the image on every side: nothing shows.
        DrawRegionFrame();
    }
}

void TFramePainter::HideRegion()
{
    if (RegionShown) {
        RegionShown = false;
        DrawRegionFrame();
    }
}

// An unchanged edge skips the redraw and the image update.
void TFramePainter::moveRegionEdge(LONG& edge, int value)
{
    if (value == edge)
        return;
    edge = value;
    DrawRegionFrame();
    Image->Update();
}

// The left edge stays within 0..width-1 and at least one pixel left of the right edge, so the
// region is never empty. Example: with right 40, value 70 gives 39.
void TFramePainter::SetRegionLeft(int value)
{
    if (RegionShown && Bitmap)
        moveRegionEdge(Region.left,
                       std::min(std::clamp(value, 0, Bitmap->Width() - 1), static_cast<int>(Region.right) - 1));
}

void TFramePainter::SetRegionTop(int value)
{
    if (RegionShown && Bitmap)
        moveRegionEdge(Region.top,
                       std::min(std::clamp(value, 0, Bitmap->Height() - 1), static_cast<int>(Region.bottom) - 1));
}

// The right edge stays within 1..width and at least one past the left edge, mirroring
// SetRegionLeft.
void TFramePainter::SetRegionRight(int value)
{
    if (RegionShown && Bitmap)
        moveRegionEdge(Region.right,
                       std::max(std::clamp(value, 1, Bitmap->Width()), static_cast<int>(Region.left) + 1));
}

void TFramePainter::SetRegionBottom(int value)
{
    if (RegionShown && Bitmap)
        moveRegionEdge(Region.bottom,
                       std::max(std::clamp(value, 1, Bitmap->Height()), static_cast<int>(Region.top) + 1));
}

// Each edge is clamped on its own, then right and bottom are pushed one past left and top.
// Example, width 100: {120, 0, 130, 10} becomes left 99 and right 100; {50, 0, 20, 10} becomes
// left 50 and right 51.
void TFramePainter::SetRegion(const RECT& region)
{
    if (!RegionShown || !Bitmap)
        return;
    const int w = Bitmap->Width();
    const int h = Bitmap->Height();
    RECT r;
    r.left = std::clamp<int>(region.left, 0, w - 1);
    r.top = std::clamp<int>(region.top, 0, h - 1);
    r.right = std::clamp<int>(region.right, 1, w);
    r.bottom = std::clamp<int>(region.bottom, 1, h);
    r.right = std::max<int>(r.right, r.left + 1);
    r.bottom = std::max<int>(r.bottom, r.top + 1);
    if (r.left == Region.left && r.top == Region.top && r.right == Region.right && r.bottom == Region.bottom)
        return;
    Region = r;
    DrawRegionFrame();
    Image->Update();
}

// Displayed width over bitmap width, such as 600 / 1200 = 0.5. It is 0 with no bitmap or a zero
// width, which callers treat as no picture shown.
double TFramePainter::ImageScale() const
{
    return Bitmap && Bitmap->Width() > 0 ? static_cast<double>(Image->width()) / Bitmap->Width() : 0.0;
}

void TFramePainter::DrawRegionFrame()
{
    // No outline is set when the region is hidden or no bitmap is loaded.
    Image->SetOutline(RegionShown && Bitmap ? std::optional<RECT>(regionOutline()) : std::nullopt);
}

RECT TFramePainter::regionOutline() const
{
    // One scale, the width's, serves both axes.
    const double s = ImageScale();
    RECT r;
    r.left = static_cast<LONG>(std::trunc(Region.left * s)) - 1;
    r.top = static_cast<LONG>(std::trunc(Region.top * s)) - 1;
    r.right = static_cast<LONG>(std::trunc(Region.right * s)) + 1;
    r.bottom = static_cast<LONG>(std::trunc(Region.bottom * s)) + 1;
    // The displayed height is not always the height times that scale (a width not a multiple of 4 at
    // 25 %, an odd one at 50 %, a fit by the height): the picture's bottom edge could land on the last
    // shown row. Like the other sides on the picture's border it belongs just outside the image.
    if (Region.bottom >= Bitmap->Height())
        r.bottom = std::max<LONG>(r.bottom, Image->height() + 1);
    return r;
}

void TFramePainter::SetBackColor(TColor color)
{
    color_ = color;
    // TColor keeps red in the low byte, green in bits 8-15 and blue in bits 16-23.
    const QColor c(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
    viewport_->setPalette(p);
    viewport_->setAutoFillBackground(true);
}

// Panning starts only on a right press on the image outside fit mode, and only when the image is
// wider or taller than the client area.
void TFramePainter::FrameMouseDown(QObject* sender, Vcl::TMouseButton button, Vcl::TShiftState, int x, int y)
{
    if (button != Vcl::mbRight || sender != Image || Zoom == dsAdjust)
        return;
    if (!(ClientWidth() < Image->Width() || ClientHeight() < Image->Height()))
        return;
    // Confine the mouse to the visible part of the image while it pans.
    POINT topLeft = ClientToScreen(POINT{std::max(0, Image->Left()), std::max(0, Image->Top())});
    POINT bottomRight = ClientToScreen(POINT{std::min(ClientWidth() + 1, Image->Left() + Image->Width()),
                                             std::min(ClientHeight() + 1, Image->Top() + Image->Height())});
    RECT clip{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    ClipCursor(&clip);
    SetCapture(Handle());
    Vcl::SetScreenCursor(1);
    DragX = x + Image->Left();
    DragY = y + Image->Top();
    Dragging = true;
}

// The scroll position moves opposite to the mouse, so the picture follows the cursor. Example:
// DragX 200 and x 190 add 10 to the horizontal position. Hidden bars are left alone.
void TFramePainter::FrameMouseMove(QObject*, Vcl::TShiftState, int x, int y)
{
    if (!Dragging)
        return;
    if (HorzScrollBar.Visible())
        HorzScrollBar.SetPosition(HorzScrollBar.Position() + DragX - x);
    if (VertScrollBar.Visible())
        VertScrollBar.SetPosition(VertScrollBar.Position() + DragY - y);
    DragX = x;
    DragY = y;
}

void TFramePainter::FrameMouseUp(QObject*, Vcl::TMouseButton button, Vcl::TShiftState, int, int)
{
    if (button == Vcl::mbRight && Dragging)
        endPan();
}

void TFramePainter::FrameExit(QObject*)
{
    if (Dragging)
        endPan();
}

void TFramePainter::endPan()
{
    Dragging = false;
    Vcl::SetScreenCursor(Vcl::crDefault);
    ClipCursor(nullptr);
    ReleaseCapture();
}

// Fit mode recomputes the scale for the new size and keeps the selection. Other zooms keep the
// image size, re-centre it and reset the scroll positions.
void TFramePainter::FrameResize(QObject*)
{
    if (Zoom == dsAdjust) {
        SetPicture(Bitmap, false, true);
    } else {
        placeImage(Image->width(), Image->height());
    }
}

QPoint TFramePainter::clientPoint(const QPointF& global) const
{
    return viewport_->mapFromGlobal(global.toPoint());
}

void TFramePainter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout runs first so that the client size is current before FrameResize places the
    // image.
    layoutChildren();
    FrameResize(this);
}

void TFramePainter::mousePressEvent(QMouseEvent* event)
{
    Vcl::TMouseButton button;
    QPoint p = clientPoint(event->globalPosition());
    // A button that MouseButtonOf cannot map is not reported.
    if (OnMouseDown && Vcl::MouseButtonOf(event->button(), button))
        OnMouseDown(this, button, Vcl::ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TFramePainter::mouseMoveEvent(QMouseEvent* event)
{
    QPoint p = clientPoint(event->globalPosition());
    if (OnMouseMove)
        OnMouseMove(this, Vcl::ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TFramePainter::mouseReleaseEvent(QMouseEvent* event)
{
    Vcl::TMouseButton button;
    QPoint p = clientPoint(event->globalPosition());
    if (OnMouseUp && Vcl::MouseButtonOf(event->button(), button))
        OnMouseUp(this, button, Vcl::ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TFramePainter::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Losing the application's activation is no exit from the frame.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        FrameExit(this);
}

