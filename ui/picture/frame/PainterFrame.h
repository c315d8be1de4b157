// The view of one picture: a scrolling frame that shows a bitmap at one of six display sizes, pans a
// picture larger than the frame with the right mouse button, and draws the selection (the region) as an
// inverting focus frame, painted from the region as it stands. It only displays: the bitmap it is given
// is never changed.
#pragma once

#include "picture/Adib.h"
#include "platform/win32/wintypes.h"
#include "ui/picture/frame/Regionimage.h"

#include <QWidget>

#include <cstdint>

class QScrollBar;

// The zoom of a picture's view.
enum DisplaySize : std::uint8_t { dsAdjust = 0, dsS0025 = 1, dsS0050 = 2, dsS0100 = 3, dsS0200 = 4, dsS0400 = 5 };

// A colour as 0x00BBGGRR.
using TColor = std::int32_t;
constexpr TColor clGray = 0x808080;

// One scroll bar of the frame: its position (kept inside the bar's range) and its Visible property.
class TControlScrollBar {
public:
    explicit TControlScrollBar(QScrollBar* bar) : bar_(bar) {}
    int Position() const;
    void SetPosition(int position);
    // The largest position: the extent of the frame's contents beyond its client area.
    int Range() const;
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    // Whether the bar takes room in the frame now (the contents do not fit).
    bool Showing() const;

private:
    QScrollBar* bar_;
    bool visible_ = true;
};

class TFramePainter : public QWidget {
public:
    explicit TFramePainter(QWidget* parent);
    ~TFramePainter() override;

    ARegionImage* Image;

    PMemBitmap Bitmap;
    std::uint8_t Zoom = dsS0100;
    bool Dragging = false;
    std::int32_t DragX = 0;
    std::int32_t DragY = 0;
    bool RegionShown = false;
    RECT Region{0, 0, 0, 0};

    TControlScrollBar HorzScrollBar;
    TControlScrollBar VertScrollBar;

    void SetPicture(PMemBitmap bitmap, bool keepLayout, bool keepRegion);
    void SetPictureZoom(PMemBitmap bitmap, DisplaySize zoom, bool keepRegion);
    void ShowRegion();
    void HideRegion();
    void SetRegionLeft(int value);
    void SetRegionTop(int value);
    void SetRegionRight(int value);
    void SetRegionBottom(int value);
    void SetRegion(const RECT& region);
    // Gives the image the outline of the region as it stands (none while no region is shown); only the
    // lines that change are repainted.
    void DrawRegionFrame();
    // Image points per picture pixel at the shown size; 0 when nothing (or a picture without width) is shown.
    double ImageScale() const;
    void SetBackColor(TColor color);
    TColor Color() const { return color_; }

    // Outer size (the frame has no border) and the client area left beside the scroll bars.
    int Width() const { return width(); }
    int Height() const { return height(); }
    int ClientWidth() const;
    int ClientHeight() const;
    // Maps a point of the client area to the screen, as the desktop's coordinates give it.
    POINT ClientToScreen(POINT point) const;
    // The frame's own window handle (mouse capture goes to it).
    HWND Handle() const;

    // Event handlers; Sender is Image or the frame itself.
    void FrameMouseDown(QObject* sender, Vcl::TMouseButton button, Vcl::TShiftState shift, int x, int y);
    void FrameMouseMove(QObject* sender, Vcl::TShiftState shift, int x, int y);
    void FrameMouseUp(QObject* sender, Vcl::TMouseButton button, Vcl::TShiftState shift, int x, int y);
    void FrameExit(QObject* sender);
    void FrameResize(QObject* sender);

    // The frame's own mouse events (a form that embeds the frame may clear OnMouseDown).
    Vcl::TMouseEvent OnMouseDown;
    Vcl::TMouseMoveEvent OnMouseMove;
    Vcl::TMouseEvent OnMouseUp;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void displaySize(int& width, int& height) const;
    void placeImage(int width, int height);
    void layoutChildren();
    void endPan();
    // Moves one edge of the shown region to a clamped value and repaints the old and the new frame at once.
    void moveRegionEdge(LONG& edge, int value);
    // The region's frame in displayed pixels, just outside the selected pixels.
    RECT regionOutline() const;
    QPoint clientPoint(const QPointF& global) const;

    QWidget* viewport_;
    QScrollBar* hbar_;
    QScrollBar* vbar_;
    // The image's place with both scroll positions at 0.
    int imageLeft_ = 0;
    int imageTop_ = 0;
    // The picture whose pixels the image shows (at full size), kept alive while it shows them.
    PMemBitmap shared_;
    TColor color_ = clGray;
    bool layingOut_ = false;
};
