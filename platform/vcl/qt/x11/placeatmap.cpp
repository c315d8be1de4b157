#include "platform/vcl/qt/x11/placeatmap.h"

#include "platform/vcl/qt/x11/notice.h"
#include "platform/vcl/qt/x11/props.h"

#include <QWidget>
#include <QWindow>

#include <QEvent>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

using AClock = std::chrono::steady_clock;

// A manager answers a request within a millisecond as a rule, and within seconds on a busy machine; one
// that does not answer costs this wait once.
constexpr auto kAnswerWait = std::chrono::milliseconds(2000);
// A manager maps a window within milliseconds, or seconds on a busy machine.
constexpr auto kMapWait = std::chrono::milliseconds(3000);

QMargins& shadow()
{
    static QMargins s;
    return s;
}

xcb_window_t idOf(QWidget* window)
{
    if (!window || !window->testAttribute(Qt::WA_WState_Created))
        return XCB_WINDOW_NONE;
    return static_cast<xcb_window_t>(window->winId());
}

std::optional<QPoint> positionOf(xcb_connection_t* c, xcb_window_t id)
{
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    std::optional<QPoint> at;
    if (g)
        at = QPoint(g->x, g->y);
    std::free(g);
    return at;
}

// The window passes the manager by no longer once the toolkit maps it: its platform window's show comes
// just before the map.
class AManagedAtMap : public QObject {
public:
    AManagedAtMap(QWindow* handle, xcb_window_t id) : QObject(handle), id_(id) { handle->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (xcb_connection_t* c = X11Connection()) {
                const uint32_t managed = 0;
                xcb_change_window_attributes(c, id_, XCB_CW_OVERRIDE_REDIRECT, &managed);
                xcb_flush(c);
            }
            deleteLater();
        }
        return false;
    }

private:
    xcb_window_t id_;
};

} // namespace

bool X11PlacesOnlyAtMap()
{
    xcb_connection_t* c = X11Connection();
    if (!c)
        return false;
    // Asked on every placement: the answer is kept a second, and a manager that replaces another is seen.
    static AClock::time_point askedAt;
    static bool places = false;
    const AClock::time_point now = AClock::now();
    if (askedAt == AClock::time_point() || now - askedAt > std::chrono::seconds(1)) {
        // A manager that keeps panels' strips (a tiling one, i3) places every window itself, mapped or not,
        // and frames it in its own way: it gets the handling of managers that announce frames, the frames
        // read from the window tree.
        places = X11ManagerRuns(c) && !X11ManagerSupports(c, "_NET_FRAME_EXTENTS") &&
                 !X11ManagerSupports(c, "_NET_WM_STRUT_PARTIAL");
        askedAt = now;
    }
    return places;
}

void X11AskForTheCorner(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    const xcb_window_t id = idOf(window);
    // Only a window the manager has not framed yet is answered so.
    if (!c || id == XCB_WINDOW_NONE || !X11PlacesOnlyAtMap() || X11Mapped(c, id) || X11Parent(c, id) != X11Root(c))
        return;
    // The answer is the manager's move of the window, told by its notice: one that leaves the window at
    // the corner answers too.
    AX11Notice notice(id, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    const uint32_t corner[] = {0, 0};
    xcb_configure_window(c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner);
    xcb_flush(c);
    if (!notice.Await(XCB_CONFIGURE_NOTIFY, kAnswerWait))
        return;
    if (const std::optional<QPoint> at = positionOf(c, id)) {
        // The server counts device pixels; the layer counts the toolkit's scaled ones.
        const qreal ratio = window->devicePixelRatio();
        const int x = qRound(at->x() / ratio);
        const int y = qRound(at->y() / ratio);
        shadow() = QMargins(x, y, x, y);
    }
}

QMargins X11FrameShadow()
{
    return shadow();
}

void X11PassByUntilMapped(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    const xcb_window_t id = idOf(window);
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!c || id == XCB_WINDOW_NONE || !handle || !X11PlacesOnlyAtMap() || X11Mapped(c, id) ||
        X11Parent(c, id) != X11Root(c))
        return;
    const uint32_t passBy = 1;
    xcb_change_window_attributes(c, id, XCB_CW_OVERRIDE_REDIRECT, &passBy);
    xcb_flush(c);
    new AManagedAtMap(handle, id);
}

void X11AskForSize(QWidget* window, const QSize& size)
{
    xcb_connection_t* c = X11Connection();
    const xcb_window_t id = idOf(window);
    if (!c || id == XCB_WINDOW_NONE)
        return;
    const qreal ratio = window->devicePixelRatio();
    const uint32_t device[] = {uint32_t(std::max(qRound(size.width() * ratio), 1)),
                               uint32_t(std::max(qRound(size.height() * ratio), 1))};
    xcb_configure_window(c, id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, device);
    xcb_flush(c);
}

bool X11AwaitMapped(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    const xcb_window_t id = idOf(window);
    if (!c || id == XCB_WINDOW_NONE)
        return false;
    if (X11Mapped(c, id))
        return true;
    AX11Notice notice(id, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // Mapped between the look above and the listening.
    return X11Mapped(c, id) || notice.Await(XCB_MAP_NOTIFY, kMapWait);
}

std::optional<QPoint> X11MappedOrigin(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    const xcb_window_t id = idOf(window);
    if (!c || id == XCB_WINDOW_NONE || !X11Mapped(c, id))
        return std::nullopt;
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, X11Root(c), 0, 0), nullptr);
    std::optional<QPoint> origin;
    if (at) {
        const qreal ratio = window->devicePixelRatio();
        origin = QPoint(qRound(at->dst_x / ratio), qRound(at->dst_y / ratio));
    }
    std::free(at);
    return origin;
}
