#include "platform/vcl/qt/x11/wmwatch.h"

#include "platform/vcl/qt/x11/props.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// A manager writes its check window and its hints in a few requests as it starts: the change is taken
// once they have come.
constexpr int kSettleMs = 100;

// Adds event kinds to those the connection takes from a window (the toolkit asks for others: keep them).
void listenTo(xcb_connection_t* c, xcb_window_t window, uint32_t events)
{
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (a && (a->your_event_mask & events) != events) {
        const uint32_t mask = a->your_event_mask | events;
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    std::free(a);
}

std::vector<xcb_window_t> readClients(xcb_connection_t* c)
{
    return X11ReadList(c, X11Root(c), X11Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096)
        .value_or(std::vector<uint32_t>());
}

// The manager's list of its clients, read once per change the server tells of, when first asked for; and
// the changes of the manager's work area counted.
class AClientList : public QObject, public QAbstractNativeEventFilter {
public:
    // The one of the program (none without an application to follow the server's notices in).
    static AClientList* Of(xcb_connection_t* c)
    {
        static QPointer<AClientList> list;
        if (!list && QCoreApplication::instance())
            list = new AClientList(c);
        return list && list->c_ == c ? list.data() : nullptr;
    }
    ~AClientList() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    const std::vector<xcb_window_t>& Clients()
    {
        if (!known_) {
            clients_ = readClients(c_);
            known_ = true;
        }
        return clients_;
    }
    uint64_t WorkAreaChanges() const { return workAreaChanges_; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notice = static_cast<const xcb_property_notify_event_t*>(message);
        if (notice->window != root_)
            return false;
        if (notice->atom == list_)
            known_ = false;
        else if (notice->atom == workArea_)
            ++workAreaChanges_;
        return false;
    }

private:
    explicit AClientList(xcb_connection_t* c)
        : QObject(QCoreApplication::instance()), c_(c), root_(X11Root(c)), list_(X11Atom(c, "_NET_CLIENT_LIST")),
          workArea_(X11Atom(c, "_NET_WORKAREA"))
    {
        listenTo(c, root_, XCB_EVENT_MASK_PROPERTY_CHANGE);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t list_, workArea_;
    std::vector<xcb_window_t> clients_;
    bool known_ = false;
    uint64_t workAreaChanges_ = 0;
};

class AManagerWatch : public QObject, public QAbstractNativeEventFilter {
public:
    AManagerWatch(QObject* owner, xcb_connection_t* c, std::function<void(AManagerNotice)> notice)
        : QObject(owner), c_(c), root_(X11Root(c)), check_(X11Atom(c, "_NET_SUPPORTING_WM_CHECK")),
          supported_(X11Atom(c, "_NET_SUPPORTED")), clients_(X11Atom(c, "_NET_CLIENT_LIST")),
          notice_(std::move(notice))
    {
        listenTo(c, root_, XCB_EVENT_MASK_PROPERTY_CHANGE);
        watchCheckWindow();
        settle_.setSingleShot(true);
        settle_.setInterval(kSettleMs);
        connect(&settle_, &QTimer::timeout, this, [this] {
            watchCheckWindow();
            notice_(AManagerNotice::kChanged);
        });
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
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_PROPERTY_NOTIFY) {
            const auto* notice = static_cast<const xcb_property_notify_event_t*>(message);
            if (notice->window != root_)
                return false;
            if (notice->atom == check_ || notice->atom == supported_)
                stir();
            else if (notice->atom == clients_)
                tell(AManagerNotice::kListed);
        } else if (kind == XCB_DESTROY_NOTIFY) {
            // A manager that ends (or is killed) takes its check window with it, whatever it leaves on the root.
            const auto* notice = static_cast<const xcb_destroy_notify_event_t*>(message);
            if (checkWindows_.erase(notice->window))
                stir();
        }
        return false;
    }

private:
    void stir()
    {
        tell(AManagerNotice::kStirring);
        settle_.start();
    }

    void tell(AManagerNotice notice)
    {
        QPointer<AManagerWatch> self(this);
        QMetaObject::invokeMethod(
            this, [self, notice] { if (self) self->notice_(notice); }, Qt::QueuedConnection);
    }

    // The going of each manager's check window is heard.
    void watchCheckWindow()
    {
        const xcb_window_t check = X11ManagerWindow(c_);
        if (check == XCB_WINDOW_NONE || checkWindows_.count(check))
            return;
        checkWindows_.insert(check);
        listenTo(c_, check, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t check_, supported_, clients_;
    std::function<void(AManagerNotice)> notice_;
    std::set<xcb_window_t> checkWindows_;
    QTimer settle_;
};

} // namespace

void FollowWindowManager(QObject* owner, std::function<void(AManagerNotice)> notice)
{
    if (xcb_connection_t* c = X11Connection(); c && owner)
        new AManagerWatch(owner, c, std::move(notice));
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
    if (AClientList* list = AClientList::Of(c))
        return list->Clients();
    return readClients(c);
}

std::optional<uint64_t> X11WorkAreaChanges(xcb_connection_t* c)
{
    AClientList* list = AClientList::Of(c);
    return list ? std::optional<uint64_t>(list->WorkAreaChanges()) : std::nullopt;
}

bool X11Withdrawn(xcb_connection_t* c, xcb_window_t window)
{
    if (X11Parent(c, window) != X11Root(c))
        return false;
    // A manager gives the windows it holds a state (normal 1 or iconic 3), and takes it away or makes it
    // "withdrawn" (0) as it lets them go; one that leaves the state as it was still takes the window off its
    // list of clients.
    const xcb_atom_t state = X11Atom(c, "WM_STATE");
    uint32_t value = 0;
    if (!X11ReadCardinals(c, window, state, state, &value, 1) || (value != 1 && value != 3))
        return true;
    const std::vector<xcb_window_t> clients = X11ManagerClients(c);
    return std::find(clients.begin(), clients.end(), window) == clients.end();
}
