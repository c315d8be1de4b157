#include "platform/vcl/qt/x11/stripkeeper.h"

#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/x11/frame.h"
#include "platform/vcl/qt/x11/hold.h"
#include "platform/vcl/qt/x11/placeatmap.h"
#include "platform/vcl/qt/x11/props.h"
#include "platform/vcl/qt/x11/strut.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The bounds the window last had while the manager held it normal, outside the strip.
constexpr const char* kNormal = "normalBounds";
// The manager was asked to make the window normal again; its answer is awaited.
constexpr const char* kFillPending = "fillPending";
// The window is filled out; these are its bounds from before.
constexpr const char* kBeforeFill = "boundsBeforeFill";
// The program's own requests to make the window normal that have not come back to it yet (AStateRequests).
constexpr const char* kOwnRemovals = "ownRemovals";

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

void fillOrGiveBack(QWidget* w, const QRect& outer);

// The manager acts on no request to make a window normal that it holds normal: a filled window is one, and a
// pager's request to take its maximised state away (`wmctrl -b remove`) would leave it filled. The request
// is a message to the root window, which reaches the clients that follow the root's children too: the
// program follows them on a connection of its own (the toolkit's is left as it asks), reads the requests
// about its filled windows and gives them their size back itself.
class AStateRequests : public QObject {
public:
    using QObject::QObject;
    ~AStateRequests() override
    {
        if (c_)
            xcb_disconnect(c_);
    }

    // Starts following the requests (once).
    void Listen()
    {
        if (c_ || !X11Connection())
            return;
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root, XCB_CW_EVENT_MASK,
                                     &mask);
        // Following once the server has taken the mask: the program's own requests from now on come here.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        auto* readable = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read, this);
        connect(readable, &QSocketNotifier::activated, this, [this] { read(); });
        // What came with the answer above is read from the socket already, and wakes no notifier.
        read();
    }

private:
    void read()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
                take(reinterpret_cast<const xcb_client_message_event_t*>(event));
            std::free(event);
        }
    }

    void take(const xcb_client_message_event_t* m)
    {
        xcb_connection_t* c = X11Connection();
        // A removal (0) of either maximised state.
        if (!c || m->format != 32 || m->type != X11Atom(c, "_NET_WM_STATE") || m->data.data32[0] != 0)
            return;
        const xcb_atom_t vertically = X11Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
        const xcb_atom_t horizontally = X11Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
        auto maximised = [&](uint32_t state) { return state == vertically || state == horizontally; };
        if (!maximised(m->data.data32[1]) && !maximised(m->data.data32[2]))
            return;
        QWidget* w = QWidget::find(WId(m->window));
        if (!w)
            return;
        // The program's own requests come here too, in the order it sent them.
        if (const int own = w->property(kOwnRemovals).toInt(); own > 0) {
            w->setProperty(kOwnRemovals, own - 1);
            return;
        }
        if (w->property(kBeforeFill).isValid() && !w->property(kFillPending).toBool() && X11PlacesOnlyAtMap())
            fillOrGiveBack(w, OuterBounds(w));
    }

    xcb_connection_t* c_ = nullptr;
};

AStateRequests& stateRequests()
{
    static auto* requests = new AStateRequests(qApp);
    return *requests;
}

// Places the window below the strip where it reaches into it; one at the screen's corner (not placed at
// all) has its frame there.
void placeBelowTheStrip(QWidget* w)
{
    const QRect outer = OuterBounds(w);
    QRect below = BelowReservedStrip(w, outer);
    below.moveLeft(std::max(below.left(), 0));
    if (below != outer)
        SetOuterBounds(w, below);
}

// A manager that does not map the bar within this long has the windows held for it let go all the same. Long
// enough for a busy machine: weston maps the bar up to 5 seconds after it was shown there, and a window let
// go before then is placed below a guess of the bar (one not mapped yet stands at the corner, with no frame).
constexpr int kBarMapWaitMs = 10000;

// The bar is on its way to the screen: the toolkit has asked for its map, which the manager has not done
// yet, and where the bar will stand, and how large its frame is, is not known. A window mapped meanwhile
// would be placed by a guess of the bar (and the manager keeps no later move); it is held from the manager
// until the bar is mapped, then placed below the strip and let go, from the event loop (nothing waits).
class AHeldForTheBar : public QObject {
public:
    using QObject::QObject;

    // True where the window is to be held (asked as the toolkit maps it).
    bool Hold(QWidget* w)
    {
        QWidget* bar = ReservationHolder();
        QWindow* handle = bar ? bar->windowHandle() : nullptr;
        if (!handle || !handle->isVisible() || !bar->isVisible() || bar->isMinimized() || X11MappedOrigin(bar))
            return false;
        if (!round_) {
            round_ = new QObject(this);
            // Whichever comes first lets go; the other finds its round over.
            auto go = [this, round = round_.data()] {
                if (round_ == round)
                    letGo();
            };
            X11WhenMapped(bar, round_, go);
            QTimer::singleShot(kBarMapWaitMs, round_, go);
        }
        held_.emplace_back(w);
        return true;
    }

private:
    void letGo()
    {
        std::exchange(round_, nullptr)->deleteLater();
        for (const QPointer<QWidget>& w : std::exchange(held_, {}))
            if (w) {
                placeBelowTheStrip(w);
                X11LetGo(w);
            }
    }

    QPointer<QObject> round_;
    std::vector<QPointer<QWidget>> held_;
};

AHeldForTheBar& heldForTheBar()
{
    static auto* held = new AHeldForTheBar(qApp);
    return *held;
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
        // A manager that places every window itself (i3) maps a dialog, which it keeps floating, where the
        // dialog asks to stand, and announces no work area the toolkit could keep it in (the toolkit centres
        // a dialog of the bar's over the bar): it goes below the strip as the toolkit maps it, from where the
        // toolkit placed it.
        if (event->type() == QEvent::Show && (type == Qt::Dialog || type == Qt::Tool) && X11PlacesEveryWindow()) {
            if (QWindow* handle = w->windowHandle())
                X11AtTheMap(handle, [w = QPointer<QWidget>(w)] {
                    if (w)
                        placeBelowTheStrip(w);
                });
            return false;
        }
        if ((type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) || !X11PlacesOnlyAtMap())
            return false;
        stateRequests().Listen();
        switch (event->type()) {
        case QEvent::WinIdChange:
            X11PassByUntilMapped(w, [w = QPointer<QWidget>(w)] { return w && heldForTheBar().Hold(w); });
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
        placeBelowTheStrip(w);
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
        // Its bounds from before the fill are its normal ones again, not the filled ones it had normal: the
        // manager may leave it at the top a while, over the strip, where nothing notes its bounds, and the next
        // fill would keep the filled ones to give back.
        w->setProperty(kNormal, before);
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
        if (strip && outer.intersects(*strip) && X11Unmaximise(w)) {
            w->setProperty(kFillPending, true);
            w->setProperty(kOwnRemovals, w->property(kOwnRemovals).toInt() + 1);
        }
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
