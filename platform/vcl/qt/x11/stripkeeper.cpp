#include "platform/vcl/qt/x11/stripkeeper.h"

#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/x11/frame.h"
#include "platform/vcl/qt/x11/placeatmap.h"
#include "platform/vcl/qt/x11/props.h"
#include "platform/vcl/qt/x11/strut.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>
#include <optional>

namespace {

// The bounds the window last had while the manager held it normal, outside the strip.
constexpr const char* kNormal = "normalBounds";
// The manager was asked to make the window normal again; its answer is awaited.
constexpr const char* kFillPending = "fillPending";
// The window is filled out; these are its bounds from before.
constexpr const char* kBeforeFill = "boundsBeforeFill";

// How far the frame of a window the manager maximised may fall short of the screen's width as the program
// reads it.
constexpr int kSlack = 8;

// The manager's own maximise, which it announces nowhere (its frame's button): the window spans the
// screen's width and is taller than the room below the strip, which no window the program sizes is. Told
// by the size alone: the manager moves the frame window to the top some time after.
bool maximisedOverStrip(const QRect& outer, const QRect& strip)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect area = screen->geometry().translated(-PrimaryScreenOrigin());
    return outer.width() >= area.width() - kSlack && outer.height() > area.bottom() - strip.bottom();
}

void follow(QWidget* w);

// The manager moves a window's frame window without a word to the window: the frame windows' own notices
// are read, and each sends its window through follow again.
class AFrameNotices : public QAbstractNativeEventFilter {
public:
    // Starts reading the notices of the mapped window's frame window (once per frame window).
    void Watch(QWidget* w)
    {
        xcb_connection_t* c = X11Connection();
        if (!c || !w->testAttribute(Qt::WA_WState_Created))
            return;
        const xcb_window_t frame = X11Parent(c, static_cast<xcb_window_t>(w->winId()));
        if (frame == XCB_WINDOW_NONE || frame == X11Root(c) || frames_.count(frame))
            return;
        frames_[frame] = w;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, frame, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_CONFIGURE_NOTIFY && kind != XCB_DESTROY_NOTIFY)
            return false;
        // The frame window each notice is about.
        const xcb_window_t frame = kind == XCB_CONFIGURE_NOTIFY
                                       ? reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window
                                       : reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
        const auto watched = frames_.find(frame);
        if (watched == frames_.end())
            return false;
        QPointer<QWidget> w = watched->second;
        if (kind == XCB_DESTROY_NOTIFY || !w) {
            frames_.erase(watched);
            return false;
        }
        // Outside the toolkit's dispatch of the notice.
        QMetaObject::invokeMethod(
            w, [w] { if (w) follow(w); }, Qt::QueuedConnection);
        return false;
    }

private:
    std::map<xcb_window_t, QPointer<QWidget>> frames_;
};

AFrameNotices& frameNotices()
{
    static AFrameNotices notices;
    return notices;
}

class AStripKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::WinIdChange:
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::WindowStateChange:
            break;
        default:
            return false;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow() || w == ReservationHolder())
            return false;
        const Qt::WindowType type = w->windowType();
        if ((type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) || !X11PlacesOnlyAtMap())
            return false;
        switch (event->type()) {
        case QEvent::WinIdChange:
            X11PassByUntilMapped(w);
            break;
        case QEvent::Show:
            placeWhereAsked(w);
            break;
        default:
            follow(w);
            break;
        }
        return false;
    }

private:
    // The manager places a window that names another of the program as its owner itself; the window's owner
    // is the program (its leader window) instead. Qt's modal windows block the whole program either way.
    // A window the program did not place (or placed before the bar's frame was known) goes below the strip.
    static void placeWhereAsked(QWidget* w)
    {
        if (QWindow* handle = w->windowHandle())
            handle->setTransientParent(nullptr);
        // The manager places a tool window (a utility) where its inside stands in its frame window; it
        // places a dialog where asked.
        if (w->windowType() == Qt::Tool && X11Connection())
            X11SetWindowType(X11Connection(), static_cast<xcb_window_t>(w->winId()), "_NET_WM_WINDOW_TYPE_DIALOG");
        const QRect outer = OuterBounds(w);
        QRect below = BelowReservedStrip(w, outer);
        // One at the screen's corner (not placed at all) has its frame there.
        below.moveLeft(std::max(below.left(), 0));
        if (below != outer)
            SetOuterBounds(w, below);
    }
};

// The window has its size from before the fill back, or is filled out to the work area's far corner
// from where it stood normal (where the manager puts it back, some time after its size), and keeps that
// as the bounds to go back to.
void fillOrGiveBack(QWidget* w, const QRect& outer)
{
    const QVariant before = w->property(kBeforeFill);
    w->setProperty(kBeforeFill, QVariant());
    if (before.isValid()) {
        SetOuterBounds(w, QRect(outer.topLeft(), before.toRect().size()));
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QVariant normal = w->property(kNormal);
    const QRect from = normal.isValid() ? normal.toRect() : outer;
    const QPoint corner = screen->availableGeometry().bottomRight() - PrimaryScreenOrigin();
    w->setProperty(kBeforeFill, from);
    SetOuterBounds(w, QRect(from.topLeft(), corner).normalized());
}

// Each notice, the window's or its frame window's, is answered by what it says, whenever it comes: a
// window maximised (by its state, or over the strip by the manager's button) is made normal again once the
// manager has put its frame at the top (made normal before that, a manager may still finish the maximise
// after); the first notice after that which finds it maximised no longer is the manager's answer, and the
// window is filled out or given its former size back; a size of nothing (weston answers a window made
// normal again so, once it has drawn it at its size) gives way to the last size the window had; any other
// size of a window outside the strip is its own.
void follow(QWidget* w)
{
    if (!w->isVisible() || (w->windowState() & (Qt::WindowMinimized | Qt::WindowFullScreen)))
        return;
    if (X11MappedOrigin(w))
        frameNotices().Watch(w);
    const std::optional<QRect> strip = ReservedStrip();
    const QRect outer = OuterBounds(w);
    const bool maximised = (w->windowState() & Qt::WindowMaximized) || X11ManagerMaximised(w) ||
                           (strip && maximisedOverStrip(outer, *strip));
    if (maximised) {
        // Asked again while it stays so: a request the manager has answered already changes nothing, and
        // one maximised anew (the button pressed again before the answer) is made normal all the same.
        if (strip && outer.intersects(*strip) && X11Unmaximise(w))
            w->setProperty(kFillPending, true);
        return;
    }
    if (w->property(kFillPending).toBool()) {
        w->setProperty(kFillPending, false);
        fillOrGiveBack(w, outer);
        return;
    }
    const QVariant normal = w->property(kNormal);
    const QSize inside = w->geometry().size();
    if (normal.isValid() && (inside.width() <= 1 || inside.height() <= 1)) {
        SetOuterBounds(w, QRect(outer.topLeft(), normal.toRect().size()));
        return;
    }
    // Not before it is mapped: the manager places it then.
    if (X11MappedOrigin(w) && !(strip && outer.intersects(*strip)))
        w->setProperty(kNormal, outer);
}

} // namespace

void KeepWindowsOutOfTheStrip()
{
    if (!X11Connection())
        return;
    static AStripKeeper* keeper = nullptr;
    if (!keeper) {
        keeper = new AStripKeeper(qApp);
        qApp->installEventFilter(keeper);
        qApp->installNativeEventFilter(&frameNotices());
    }
}
