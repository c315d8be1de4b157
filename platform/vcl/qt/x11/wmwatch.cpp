#include "platform/vcl/qt/x11/wmwatch.h"

#include "platform/vcl/qt/x11/props.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>

namespace {

// A manager writes its check window and its hints in a few requests as it starts: the change is taken
// once they have come.
constexpr int kSettleMs = 100;

class AManagerWatch : public QObject, public QAbstractNativeEventFilter {
public:
    AManagerWatch(QObject* owner, xcb_connection_t* c, std::function<void()> changed)
        : QObject(owner), root_(X11Root(c)), check_(X11Atom(c, "_NET_SUPPORTING_WM_CHECK")),
          supported_(X11Atom(c, "_NET_SUPPORTED")), changed_(std::move(changed))
    {
        // The root's property changes reach the connection (the toolkit asks for them too: keep its mask).
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root_), nullptr);
        if (a && !(a->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
            const uint32_t mask = a->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(c);
        }
        std::free(a);
        settle_.setSingleShot(true);
        settle_.setInterval(kSettleMs);
        connect(&settle_, &QTimer::timeout, this, [this] { changed_(); });
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~AManagerWatch() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notice = static_cast<const xcb_property_notify_event_t*>(message);
        if (notice->window == root_ && (notice->atom == check_ || notice->atom == supported_))
            settle_.start();
        return false;
    }

private:
    xcb_window_t root_;
    xcb_atom_t check_, supported_;
    std::function<void()> changed_;
    QTimer settle_;
};

} // namespace

void FollowWindowManager(QObject* owner, std::function<void()> changed)
{
    if (xcb_connection_t* c = X11Connection(); c && owner)
        new AManagerWatch(owner, c, std::move(changed));
}

xcb_window_t X11ManagerWindow(xcb_connection_t* c)
{
    uint32_t check = XCB_WINDOW_NONE;
    if (!X11ManagerRuns(c) ||
        !X11ReadCardinals(c, X11Root(c), X11Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, &check, 1))
        return XCB_WINDOW_NONE;
    return check;
}

std::vector<xcb_window_t> X11ManagerClients(xcb_connection_t* c)
{
    return X11ReadList(c, X11Root(c), X11Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096)
        .value_or(std::vector<uint32_t>());
}

bool X11Withdrawn(xcb_connection_t* c, xcb_window_t window)
{
    if (X11Parent(c, window) != X11Root(c))
        return false;
    // A manager gives the windows it holds a state (normal or iconic), and takes it away or makes it
    // "withdrawn" (0) as it lets them go.
    const xcb_atom_t state = X11Atom(c, "WM_STATE");
    uint32_t value = 0;
    return !X11ReadCardinals(c, window, state, state, &value, 1) || value == 0;
}
