/*
 * Maps Win32-style mouse, cursor, file-drop and font calls onto Qt. A cursor number is looked up
 * first in the program's slot table and then among fixed Qt shapes. InstallQtCursors sends the
 * screen cursor to Qt's override-cursor stack and adds an application-wide filter that pulls the
 * mouse back inside the clip rectangle on each move. Mouse capture keeps the grabbing widget and
 * its handle in file-level state. A drop becomes a heap handle registered in a live set, is sent
 * as WM_DROPFILES and is freed after the send; DragQueryFileA and DragFinish act only on handles
 * still in that set.
 */
#include "platform/vcl/qt/input.h"

#include "platform/vcl/qt/windowmap.h"
#include "platform/win32/drives.h"
#include "platform/win32/message.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace {

// Program-defined cursors keyed by cursor number; a function-local static, so the table is built
// on first use.
std::map<Vcl::TCursor, QCursor>& cursorSlots()
{
    static std::map<Vcl::TCursor, QCursor> map;
    return map;
}

// A QPointer becomes null when the widget is destroyed, so GetCapture then reports 0 even though
// capturedHandle still holds the old handle.
QPointer<QWidget> captured;
HWND capturedHandle = 0;
// clipRect is read only while clipped is true; it is in screen coordinates relative to the primary
// screen's top-left.
bool clipped = false;
RECT clipRect{};

// A drop handle: the dropped names in Windows form.
struct ADrop {
    std::vector<std::string> names;
};
// Every handle made by DeliverDroppedFiles and not yet finished; checking membership turns a stale
// or unknown handle into a no-op instead of a dereference.
std::set<ADrop*>& liveDrops()
{
    static std::set<ADrop*> drops;
    return drops;
}

// The primary screen's top-left in Qt's global coordinates, or (0,0) when there is no screen.
QPoint screenOrigin()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().topLeft() : QPoint();
}

// Keeps the mouse inside the clip rectangle while it moves.
class AClipFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (clipped && event->type() == QEvent::MouseMove) {
            QPoint p = QCursor::pos() - screenOrigin();
            // RECT right and bottom are exclusive, so the last allowed pixel is right - 1;
            // std::max keeps the upper bound at least the lower one for empty rectangles, as
            // std::clamp requires. Example: rect {10,10,110,60} and the mouse at (200,5) gives
            // (109,10).
            QPoint q(std::clamp<int>(p.x(), clipRect.left, std::max(clipRect.left, clipRect.right - 1)),
                     std::clamp<int>(p.y(), clipRect.top, std::max(clipRect.top, clipRect.bottom - 1)));
            if (q != p)
                QCursor::setPos(q + screenOrigin());
        }
        // The event is never consumed; the filter only moves the cursor.
        return QObject::eventFilter(watched, event);
    }
};

// Turns Qt's drag and drop on a widget into WM_DROPFILES.
class ADropFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            // Only drags that carry URLs are accepted; any other drag falls through to return
            // false and reaches the widget.
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            std::vector<std::string> paths;
            // Non-local URLs are skipped, so a drop with no local file still sends WM_DROPFILES
            // with no names.
            for (const QUrl& url : drop->mimeData()->urls())
                if (url.isLocalFile())
                    paths.push_back(url.toLocalFile().toStdString());
            drop->acceptProposedAction();
            DeliverDroppedFiles(HandleOfWidget(widget), paths);
            return true;
        }
        return false;
    }
};

ADropFilter* dropFilter()
{
    // One filter shared by all accepting widgets, so removeEventFilter finds the same object that
    // installEventFilter added.
    static ADropFilter* filter = new ADropFilter;
    return filter;
}

} // namespace

QCursor MakePanCursor()
{
    // An open hand of 32 x 32 pixels, hot spot in its middle, drawn so that no resource file is needed.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    const int fingers[4][2] = {{9, 9}, {13, 6}, {17, 6}, {21, 9}};
    for (const auto& f : fingers)
        p.drawRoundedRect(QRectF(f[0], f[1], 3.5, 12), 1.7, 1.7);
    p.drawRoundedRect(QRectF(8, 15, 17, 12), 4, 4);
    p.drawRoundedRect(QRectF(4, 15, 5, 8), 2.5, 2.5);
    p.end();
    return QCursor(pm, 16, 16);
}

QCursor CursorOf(Vcl::TCursor cursor)
{
    // Slots are checked before the built-in shapes, so a slot can replace the cursor of any
    // number.
    auto it = cursorSlots().find(cursor);
    if (it != cursorSlots().end())
        return it->second;
    switch (cursor) {
    case Vcl::crNone:
        return QCursor(Qt::BlankCursor);
    case Vcl::crCross:
        return QCursor(Qt::CrossCursor);
    case Vcl::crIBeam:
        return QCursor(Qt::IBeamCursor);
    case Vcl::crSizeNESW:
        return QCursor(Qt::SizeBDiagCursor);
    case Vcl::crSizeNS:
        return QCursor(Qt::SizeVerCursor);
    case Vcl::crSizeNWSE:
        return QCursor(Qt::SizeFDiagCursor);
    case Vcl::crSizeWE:
        return QCursor(Qt::SizeHorCursor);
    case Vcl::crHourGlass:
        return QCursor(Qt::WaitCursor);
    case Vcl::crNo:
        return QCursor(Qt::ForbiddenCursor);
    case Vcl::crHandPoint:
        return QCursor(Qt::PointingHandCursor);
    case Vcl::crSizeAll:
        return QCursor(Qt::SizeAllCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

void SetCursorSlot(Vcl::TCursor slot, const QCursor& cursor)
{
    cursorSlots()[slot] = cursor;
}

void InstallQtCursors()
{
    SetCursorSlot(1, MakePanCursor());
    Vcl::SetScreenCursorBackend([](Vcl::TCursor cursor) {
        // Qt stacks override cursors; popping all of them before pushing at most one keeps the
        // stack at depth 0 or 1, and crDefault pushes nothing so each widget's own cursor shows
        // again.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        if (cursor != Vcl::crDefault)
            QGuiApplication::setOverrideCursor(CursorOf(cursor));
    });
    static AClipFilter* clipFilter = new AClipFilter;
    qApp->installEventFilter(clipFilter);
}

HWND SetCapture(HWND window)
{
    // Read before the state changes, so the old holder is returned, 0 if there was none or it was
    // destroyed.
    HWND previous = GetCapture();
    QWidget* w = WidgetOfHandle(window);
    // The earlier widget is released only when capture moves to another one.
    if (captured && captured != w)
        captured->releaseMouse();
    captured = w;
    // An unknown handle clears the capture rather than keeping a handle with no widget.
    capturedHandle = w ? window : 0;
    if (w)
        w->grabMouse();
    return previous;
}

BOOL ReleaseCapture()
{
    if (captured)
        captured->releaseMouse();
    captured = nullptr;
    capturedHandle = 0;
    return TRUE;
}

HWND GetCapture()
{
    return captured ? capturedHandle : 0;
}

BOOL ClipCursor(const RECT* rect)
{
    // nullptr frees the mouse; the old rectangle stays stored but is ignored.
    clipped = rect != nullptr;
    if (rect)
        clipRect = *rect;
    return TRUE;
}

bool ClippedCursorRect(RECT& rect)
{
    if (clipped)
        rect = clipRect;
    return clipped;
}

void DragAcceptFiles(HWND window, BOOL accept)
{
    QWidget* w = WidgetOfHandle(window);
    if (!w)
        return;
    w->setAcceptDrops(accept != FALSE);
    if (accept)
        w->installEventFilter(dropFilter());
    else
        w->removeEventFilter(dropFilter());
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size)
{
    auto* d = static_cast<ADrop*>(drop);
    if (!liveDrops().count(d))
        return 0;
    // 0xFFFFFFFF asks for the number of names.
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(d->names.size());
    if (index >= d->names.size())
        return 0;
    const std::string& name = d->names[index];
    // Without a buffer the name's length without its terminator is returned.
    if (!buffer)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    // At most size - 1 characters are copied so the terminator fits; the count copied is returned.
    // Example: a 10-character name with size 4 copies 3 and returns 3.
    UINT n = std::min<UINT>(static_cast<UINT>(name.size()), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return n;
}

void DragFinish(HDROP drop)
{
    auto* d = static_cast<ADrop*>(drop);
    // erase returns 1 only for a live handle, so a second DragFinish deletes nothing.
    if (liveDrops().erase(d))
        delete d;
}

LRESULT DeliverDroppedFiles(HWND window, const std::vector<std::string>& posixPaths)
{
    auto* drop = new ADrop;
    for (const std::string& p : posixPaths) {
        std::string name;
        if (w32::PosixToWindows(p, name))
            drop->names.push_back(name);
    }
    // Registered before the send so the handler's DragQueryFileA calls accept the handle.
    liveDrops().insert(drop);
    LRESULT result = SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    DragFinish(drop); // a handler that did not finish the drop leaves nothing behind
    return result;
}

namespace {

QFont sizedFont(const QString& family, int height)
{
    QFont font(family);
    // A negative height is a pixel size by its magnitude; 0 keeps the family's default size.
    if (height < 0)
        font.setPixelSize(-height);
    else if (height > 0)
        font.setPixelSize(height); // the cell height; close enough for the program's own sizes
    return font;
}

} // namespace

QFont GothicFont(int height)
{
    return sizedFont(QStringLiteral("IPAPGothic"), height);
}

QFont GothicFixedFont(int height)
{
    return sizedFont(QStringLiteral("IPAGothic"), height);
}

int FontHeight(const QFont& font)
{
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    // A point size counts at 96 pixels per inch: 9 pt gives 9 * 96 / 72 = 12, returned as -12.
    if (font.pointSizeF() > 0)
        return -static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
    return 0;
}
