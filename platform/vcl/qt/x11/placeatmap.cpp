#include "platform/vcl/qt/x11/placeatmap.h"

#include "platform/vcl/qt/x11/hold.h"
#include "platform/vcl/qt/x11/notice.h"
#include "platform/vcl/qt/x11/props.h"
#include "platform/vcl/qt/x11/wmwatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// A manager answers a request within a millisecond as a rule, and within seconds on a busy machine; the
// map of a window that asked for the corner waits this long at most for the answer.
constexpr int kAnswerWaitMs = 2000;

QMargins& shadow()
{
    static QMargins s;
    return s;
}

// The corner was asked for, and the manager's answer has not been heard yet.
bool& answerAwaited()
{
    static bool awaited = false;
    return awaited;
}

xcb_window_t idOf(QWidget* window)
{
    if (!window || !window->testAttribute(Qt::WA_WState_Created))
        return XCB_WINDOW_NONE;
    return static_cast<xcb_window_t>(window->winId());
}

// How the manager that runs places the windows it frames, as the hints it supports tell.
enum class APlacing {
    kNone,      // no manager, or one that places windows as most do
    kOnlyAtMap, // placeatmap.h
    // X11PlacesEveryWindow: otherwise handled as managers that announce frames, the frames read from the
    // window tree
    kEveryWindow,
};

APlacing placing()
{
    xcb_connection_t* c = X11Connection();
    if (!c)
        return APlacing::kNone;
    // Asked on every placement: the answer is kept until the server tells of a change of manager.
    static std::optional<APlacing> kind;
    static QPointer<QObject> following;
    if (!following) {
        following = new QObject(QCoreApplication::instance());
        kind.reset();
        FollowWindowManager(following, [](AManagerNotice notice) {
            if (notice != AManagerNotice::kListed)
                kind.reset();
        });
    }
    if (!kind) {
        if (!X11ManagerRuns(c) || X11ManagerSupports(c, "_NET_FRAME_EXTENTS"))
            kind = APlacing::kNone;
        else
            kind = X11ManagerSupports(c, "_NET_WM_STRUT_PARTIAL") ? APlacing::kEveryWindow : APlacing::kOnlyAtMap;
    }
    return *kind;
}

// The server counts device pixels; the layer counts the toolkit's scaled ones.
uint32_t device(int scaled, qreal ratio)
{
    return uint32_t(std::max(qRound(scaled * ratio), 1));
}

} // namespace

bool X11PlacesOnlyAtMap()
{
    return placing() == APlacing::kOnlyAtMap;
}

bool X11PlacesEveryWindow()
{
    return placing() == APlacing::kEveryWindow;
}

void X11AskForTheCorner(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    const xcb_window_t id = idOf(window);
    // Only a window the manager has not framed yet is answered so.
    if (!c || id == XCB_WINDOW_NONE || !X11PlacesOnlyAtMap() || X11Mapped(c, id) || X11Parent(c, id) != X11Root(c))
        return;
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    // The server counts device pixels; the layer counts the toolkit's scaled ones.
    const qreal ratio = window->devicePixelRatio();
    answerAwaited() = true;
    QPointer<QWidget> asking(window);
    X11FollowNotices(window, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY, [ratio, asking, id](const xcb_generic_event_t& e) {
        switch (e.response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY: {
            // The answer is the manager's move of the window, told by its notice (one that leaves the window
            // at the corner answers too); the window is not mapped yet, and stands where it would on the
            // root.
            const auto& moved = reinterpret_cast<const xcb_configure_notify_event_t&>(e);
            const int x = qRound(moved.x / ratio);
            const int y = qRound(moved.y / ratio);
            shadow() = QMargins(x, y, x, y);
            QMetaObject::invokeMethod(asking, [asking] { X11LetGo(asking, true); }, Qt::QueuedConnection);
            break;
        }
        case XCB_MAP_NOTIFY:
            // The manager's map (not the toolkit's of the held window) comes after its answer, if any: the
            // manager takes requests in turn. An answer that comes after the bound, before it, still counts.
            if (X11Held(id))
                return false;
            break;
        case XCB_DESTROY_NOTIFY:
            break;
        default:
            return false;
        }
        answerAwaited() = false;
        return true;
    });
    const uint32_t corner[] = {0, 0};
    xcb_configure_window(c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner);
    xcb_flush(c);
    // Its map waits for the answer, held: the manager takes the window where the answer put it, as a window
    // that stood there before it asked to be mapped. A manager that does not answer has it all the same.
    X11AtTheMap(handle, [asking] {
        if (!answerAwaited())
            return;
        X11Hold(asking);
        QTimer::singleShot(kAnswerWaitMs, asking, [asking] { X11LetGo(asking, true); });
    });
}

void X11NameThePlaceAtTheFirstMap(QWidget* window)
{
    if (!window || !X11Connection())
        return;
    // The toolkit names no place for a window whose place it was not asked to change before it made its
    // platform window (a window at the corner that stays there). Named at the map, after the window's own
    // show has placed it: its inside's place, for the frame the program expects, which is the manager's
    // where its answer to the program's request for the frame has come by then.
    class AFirstShow : public QObject {
    public:
        explicit AFirstShow(QWidget* w) : QObject(w), window_(w) { w->installEventFilter(this); }

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::Show || !window_->windowHandle())
                return false;
            X11AtTheMap(window_->windowHandle(), [w = QPointer<QWidget>(window_)] {
                if (!w || !w->windowHandle() || X11PlacesOnlyAtMap() || X11PlacesEveryWindow())
                    return;
                X11CatchUpNotices();
                if (QWindow* handle = w ? w->windowHandle() : nullptr)
                    handle->setPosition(handle->position());
            });
            deleteLater();
            window_->removeEventFilter(this);
            return false;
        }

    private:
        QWidget* window_;
    };
    new AFirstShow(window);
}

QMargins X11FrameShadow()
{
    // As the server has it now: the answer may have come before a notice the toolkit has taken since.
    if (answerAwaited())
        X11CatchUpNotices();
    return shadow();
}

void X11PassByUntilMapped(QWidget* window, std::function<bool()> hold)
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
    QPointer<QWidget> held(window);
    X11AtTheMap(handle, [id, held, hold = std::move(hold)] {
        xcb_connection_t* c = X11Connection();
        if (!c)
            return;
        if (hold && hold()) {
            X11Hold(held);
            return;
        }
        const uint32_t managed = 0;
        xcb_change_window_attributes(c, id, XCB_CW_OVERRIDE_REDIRECT, &managed);
        xcb_flush(c);
    });
}

void X11AskForSize(QWidget* window, const QSize& size)
{
    xcb_connection_t* c = X11Connection();
    const xcb_window_t id = idOf(window);
    if (!c || id == XCB_WINDOW_NONE)
        return;
    const qreal ratio = window->devicePixelRatio();
    const uint32_t values[] = {device(size.width(), ratio), device(size.height(), ratio)};
    xcb_configure_window(c, id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(c);
}

void X11AskForPlace(QWidget* window, const QRect& inside)
{
    xcb_connection_t* c = X11Connection();
    const xcb_window_t id = idOf(window);
    if (!c || id == XCB_WINDOW_NONE)
        return;
    const qreal ratio = window->devicePixelRatio();
    const uint32_t values[] = {uint32_t(qRound(inside.x() * ratio)), uint32_t(qRound(inside.y() * ratio)),
                               device(inside.width(), ratio), device(inside.height(), ratio)};
    xcb_configure_window(c, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(c);
}

void X11WhenMapped(QWidget* window, QObject* context, std::function<void()> then)
{
    xcb_connection_t* c = X11Connection();
    const xcb_window_t id = idOf(window);
    if (!c || id == XCB_WINDOW_NONE || !context)
        return;
    auto later = [context, then = std::move(then)] { QMetaObject::invokeMethod(context, then, Qt::QueuedConnection); };
    auto told = std::make_shared<bool>(false);
    X11FollowNotices(context, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY, [later, told, id](const xcb_generic_event_t& e) {
        if (*told)
            return true;
        // The toolkit's map of a held window is no manager's.
        if ((e.response_type & 0x7f) != XCB_MAP_NOTIFY || X11Held(id))
            return false;
        later();
        return true;
    });
    // Mapped before the notices were followed.
    if (X11MappedOrigin(window)) {
        *told = true;
        later();
    }
}

namespace {

// The server's reply about the window, in the toolkit's scaled pixels: nothing while the window is not
// mapped (or held).
template <class Value, class Ask>
std::optional<Value> whileMapped(QWidget* window, Ask ask)
{
    xcb_connection_t* c = X11Connection();
    const xcb_window_t id = idOf(window);
    if (!c || id == XCB_WINDOW_NONE || X11Held(id) || !X11Mapped(c, id))
        return std::nullopt;
    return ask(c, id, window->devicePixelRatio());
}

} // namespace

std::optional<QPoint> X11MappedOrigin(QWidget* window)
{
    return whileMapped<QPoint>(window, [](xcb_connection_t* c, xcb_window_t id, qreal ratio) {
        xcb_translate_coordinates_reply_t* at =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, X11Root(c), 0, 0), nullptr);
        std::optional<QPoint> origin;
        if (at)
            origin = QPoint(qRound(at->dst_x / ratio), qRound(at->dst_y / ratio));
        std::free(at);
        return origin;
    });
}

std::optional<QSize> X11MappedSize(QWidget* window)
{
    return whileMapped<QSize>(window, [](xcb_connection_t* c, xcb_window_t id, qreal ratio) {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
        std::optional<QSize> size;
        if (g)
            size = QSize(qRound(g->width / ratio), qRound(g->height / ratio));
        std::free(g);
        return size;
    });
}
