#include "platform/vcl/qt/x11/frame.h"

#include "platform/vcl/qt/x11/hold.h"
#include "platform/vcl/qt/x11/notice.h"
#include "platform/vcl/qt/x11/props.h"
#include "platform/vcl/qt/x11/wmwatch.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <set>
#include <utility>

namespace {

std::optional<QMargins> readExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents)
{
    uint32_t v[4] = {}; // left, right, top, bottom
    if (!X11ReadCardinals(c, window, extents, XCB_ATOM_CARDINAL, v, 4))
        return std::nullopt;
    // Any client may set the property: values past an int are cut there (the layer bounds them further).
    auto toInt = [](uint32_t value) { return int(std::min<uint32_t>(value, uint32_t(INT_MAX))); };
    return QMargins(toInt(v[0]), toInt(v[2]), toInt(v[1]), toInt(v[3]));
}

// The window that holds ours among the root's children (ours where the manager put it there itself).
std::optional<xcb_window_t> holderOf(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_window_t root = X11Root(c);
    xcb_window_t holder = window;
    // Managers nest a window a level or two deep.
    for (int depth = 0; depth < 8; ++depth) {
        const xcb_window_t parent = X11Parent(c, holder);
        if (parent == XCB_WINDOW_NONE)
            return std::nullopt;
        if (parent == root)
            break;
        holder = parent;
    }
    return holder;
}

// The frame as the window tree shows it, for a manager that does not announce frames: the window that
// holds ours among the root's children, around ours. None where the manager put ours there itself.
std::optional<QMargins> treeFrame(xcb_connection_t* c, xcb_window_t window)
{
    const std::optional<xcb_window_t> found = holderOf(c, window);
    if (!found)
        return std::nullopt;
    const xcb_window_t holder = *found;
    if (holder == window)
        return QMargins();
    xcb_get_geometry_reply_t* outer = xcb_get_geometry_reply(c, xcb_get_geometry(c, holder), nullptr);
    xcb_get_geometry_reply_t* inner = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    // Where ours stands in the holder, read in one request: the manager may move the holder between two
    // (weston does as it maximises or restores the window), and where ours stands on the root less where
    // the holder stood a request earlier would be neither frame.
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, holder, 0, 0), nullptr);
    std::optional<QMargins> frame;
    if (outer && inner && at) {
        const int border = outer->border_width;
        const int left = at->dst_x + border;
        const int top = at->dst_y + border;
        frame = QMargins(std::max(left, 0), std::max(top, 0),
                         std::max(outer->width + 2 * border - left - inner->width, 0),
                         std::max(outer->height + 2 * border - top - inner->height, 0));
    }
    std::free(outer);
    std::free(inner);
    std::free(at);
    return frame;
}

// A manager's extents hold for the frame it drew: a window it let go (a manager that ends puts its windows
// back among the root's children) keeps them until the manager that takes the window next writes its own,
// which may come some time after that manager has framed it. The windows whose extents are such a former
// manager's, from the server's notices in their order.
class AFrameWords : public QAbstractNativeEventFilter {
public:
    static AFrameWords& Get()
    {
        static AFrameWords* words = [] {
            auto* w = new AFrameWords;
            QCoreApplication::instance()->installNativeEventFilter(w);
            return w;
        }();
        return *words;
    }

    bool Former(xcb_window_t window) const { return former_.count(window) != 0; }
    std::function<void(QWidget*)> written;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        xcb_connection_t* c = X11Connection();
        if (type != "xcb_generic_event_t" || !c)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_REPARENT_NOTIFY: {
            const auto* notice = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            if (notice->event == notice->window && notice->parent == X11Root(c))
                former_.insert(notice->window);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notice->atom == X11Atom(c, "_NET_FRAME_EXTENTS") && notice->state == XCB_PROPERTY_NEW_VALUE &&
                former_.erase(notice->window) && written)
                if (QWidget* w = QWidget::find(notice->window))
                    written(w);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            former_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::set<xcb_window_t> former_;
};

// The manager counts device pixels; the layer counts the toolkit's scaled ones.
std::optional<QMargins> scaled(std::optional<QMargins> frame, qreal ratio)
{
    if (!frame || ratio == 1)
        return frame;
    auto side = [ratio](int device) { return qRound(device / ratio); };
    return QMargins(side(frame->left()), side(frame->top()), side(frame->right()), side(frame->bottom()));
}

// A request to the manager about the window, as a message to the root window (the desktop conventions).
void askManager(xcb_connection_t* c, xcb_window_t window, const char* request, std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = X11Atom(c, request);
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(c, 0, X11Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

// The request about a window of the program, to a manager that follows the desktop conventions.
bool askManagerAbout(QWidget* window, const char* request, std::initializer_list<uint32_t> data)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window || !window->testAttribute(Qt::WA_WState_Created) || !X11ManagerRuns(c))
        return false;
    askManager(c, static_cast<xcb_window_t>(window->winId()), request, data);
    return true;
}

// The manager answers a request for a frame by setting the property, as a rule within a millisecond, on a busy
// machine within a second or two: a request left this long it let go unanswered.
constexpr int kUnansweredMs = 10000;
// A manager that lets this many requests in a row go unanswered answers none (it lists the request only): it
// is not asked again. One silence may be a busy moment, after which it answers again.
constexpr int kSilencesToGiveUp = 3;

// The requests the manager that was asked last (its check window) let go unanswered since it last answered
// one. Requests open together let go in the same busy moment count once: a silence counts only for a
// request asked after the last one counted.
struct ASilences {
    xcb_window_t manager = XCB_WINDOW_NONE;
    int inARow = 0;
    unsigned counted = 0;
};

ASilences& silences()
{
    static ASilences silences;
    return silences;
}

} // namespace

bool X11FramesAnnounced()
{
    xcb_connection_t* c = X11Connection();
    return c && X11ManagerRuns(c);
}

std::optional<QMargins> X11FrameExtents(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window || !X11ManagerRuns(c))
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (X11Held(id))
        return std::nullopt;
    // A manager that lists the hint writes its own extents in time; one that does not is read from the tree.
    const bool former = AFrameWords::Get().Former(id);
    if (former && X11ManagerSupports(c, "_NET_FRAME_EXTENTS"))
        return std::nullopt;
    std::optional<QMargins> frame = former ? std::nullopt : readExtents(c, id, X11Atom(c, "_NET_FRAME_EXTENTS"));
    if (!frame && X11Mapped(c, id)) {
        frame = treeFrame(c, id);
        // Such a manager writes the extents of a window it frames: where it has not, a tree that shows no
        // frame is one it has yet to build (a manager that has just come announces itself before it frames
        // the windows it finds, and may reparent a window into a frame before it shapes the frame round it):
        // the frame is not known yet, rather than none.
        if (frame == QMargins() && X11ManagerSupports(c, "_NET_FRAME_EXTENTS"))
            frame.reset();
    }
    return scaled(frame, window->devicePixelRatio());
}

bool X11AskFrameExtents(QWidget* window, std::function<void(std::optional<QMargins>)> answered)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window || !X11ManagerRuns(c))
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Only a manager that lists the request answers it: one that announces frames alone (kwin) lets it go
    // without a word, as one that announces none (i3) does.
    if ((X11Mapped(c, id) && !X11Held(id)) || !X11ManagerSupports(c, "_NET_REQUEST_FRAME_EXTENTS"))
        return false;
    const xcb_window_t manager = X11ManagerWindow(c);
    if (silences().manager != manager)
        silences() = ASilences{manager};
    if (silences().inARow >= kSilencesToGiveUp)
        return false;
    const unsigned countedAtAsk = silences().counted;
    const xcb_atom_t extents = X11Atom(c, "_NET_FRAME_EXTENTS");
    // The property is left as it stands: only a value written after the request is taken as its answer. Not
    // deleted first, since the manager may have taken the window as it was asked (a window shown again after
    // a change of its type) and written its extents just before: a manager answers no request for a window
    // it has, and the delete would leave the window with no extents at all.
    auto once = std::make_shared<std::function<void(std::optional<QMargins>)>>(std::move(answered));
    // Lives while the request is open: the bound and the watch on the manager end with it.
    auto* asking = new QObject(QCoreApplication::instance());
    // Given from the event loop's next pass, where nothing of the program's is under way; the first of the
    // answer, the manager's going and the bound ends the request.
    auto give = [once, asking](std::optional<QMargins> frame) {
        if (!*once)
            return;
        QTimer::singleShot(0, asking, [given = std::exchange(*once, nullptr), frame, asking] {
            given(frame);
            asking->deleteLater();
        });
    };
    const qreal ratio = window->devicePixelRatio();
    X11FollowNotices(window, id, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                     [give, once, id, extents, ratio, manager](const xcb_generic_event_t& e) {
                         if (!*once)
                             return true;
                         const uint8_t type = e.response_type & 0x7f;
                         const auto& notice = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                         const bool written = type == XCB_PROPERTY_NOTIFY && notice.atom == extents &&
                                              notice.state == XCB_PROPERTY_NEW_VALUE;
                         // A manager that took the window as it was asked maps it framed without answering:
                         // its extents were written before the map, else the window tree tells the frame.
                         const bool mapped = type == XCB_MAP_NOTIFY && !X11Held(id);
                         if (!written && !mapped)
                             return false;
                         if (silences().manager == manager)
                             silences().inARow = 0;
                         xcb_connection_t* c = X11Connection();
                         std::optional<QMargins> frame = c ? readExtents(c, id, extents) : std::nullopt;
                         if (!frame && mapped && c)
                             frame = treeFrame(c, id);
                         give(scaled(frame, ratio));
                         return true;
                     });
    // A manager that has gone answers nothing; the one that came was not asked.
    FollowWindowManager(asking, [give, manager](AManagerNotice notice) {
        xcb_connection_t* c = X11Connection();
        if (notice == AManagerNotice::kChanged && (!c || X11ManagerWindow(c) != manager))
            give(std::nullopt);
    });
    askManager(c, id, "_NET_REQUEST_FRAME_EXTENTS", {});
    QTimer::singleShot(kUnansweredMs, asking, [give, once, manager, countedAtAsk] {
        if (ASilences& s = silences(); *once && s.manager == manager && s.counted == countedAtAsk) {
            ++s.inARow;
            ++s.counted;
        }
        give(std::nullopt);
    });
    return true;
}

bool X11InUnsizedFrame(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const std::optional<xcb_window_t> holder = holderOf(c, id);
    if (!holder || *holder == id)
        return false;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, *holder), nullptr);
    const bool unsized = g && g->width <= 1 && g->height <= 1;
    std::free(g);
    return unsized;
}

void X11OnFrameWritten(std::function<void(QWidget*)> written)
{
    if (X11Connection())
        AFrameWords::Get().written = std::move(written);
}

bool X11ManagerMaximised(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    return X11HasAnyState(c, id,
                          {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN"});
}

bool X11Minimise(QWidget* window)
{
    return askManagerAbout(window, "WM_CHANGE_STATE", {3}); // iconic
}

bool X11Unmaximise(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    if (!c)
        return false;
    // Removal (0) of both states, from a source that stands for the user (1).
    const xcb_atom_t vertically = X11Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
    const xcb_atom_t horizontally = X11Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    return askManagerAbout(window, "_NET_WM_STATE", {0, vertically, horizontally, 1});
}

bool X11RestoreMinimised(QWidget* window)
{
    // Activation, from a source that stands for the user (2), which brings a minimised window back.
    return askManagerAbout(window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
}

bool X11ActivateStampedNow(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window || !window->testAttribute(Qt::WA_WState_Created) || !X11ManagerRuns(c))
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t stamp = X11Atom(c, "GLIMMERPRESS_NOW");
    QPointer<QWidget> asked = window;
    X11FollowNotices(window, id, XCB_EVENT_MASK_PROPERTY_CHANGE, [asked, stamp](const xcb_generic_event_t& e) {
        const auto& notice = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        if ((e.response_type & 0x7f) != XCB_PROPERTY_NOTIFY || notice.atom != stamp)
            return false;
        // From the program (1), at the time the server gave the change.
        askManagerAbout(asked, "_NET_ACTIVE_WINDOW", {1, notice.time, 0});
        return true;
    });
    // A change of no bytes, which the server reports all the same.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, id, stamp, XCB_ATOM_CARDINAL, 32, 0, nullptr);
    xcb_flush(c);
    return true;
}
