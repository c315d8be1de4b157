#include "platform/vcl/qt/x11/dock.h"

#include "platform/vcl/qt/application.h"
#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/x11/keys.h"
#include "platform/vcl/qt/x11/placeatmap.h"
#include "platform/vcl/qt/x11/props.h"
#include "platform/vcl/qt/x11/wmwatch.h"
#include "platform/win32/gui.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Openbox and Xfwm4 keep an ordinary window's own strip at its place: there the window keeps its title
// bar and its entry in the window list. Elsewhere a manager that keeps strips keeps a dock's.
bool dockWanted(xcb_connection_t* c)
{
    const std::string name = X11ManagerName(c);
    if (name.empty() || name == "Openbox" || name == "Xfwm4")
        return false;
    return X11ManagerSupports(c, "_NET_WM_STRUT_PARTIAL") && X11ManagerSupports(c, "_NET_WM_WINDOW_TYPE_DOCK");
}

// While the manager changes, how far the bar has come: let go by the manager to be shown again with its new
// type, or shown and waiting for the manager to have taken the program's windows,
// and, once taken, waiting for the toolkit to have learnt where the manager put them.
enum class AHandOver { kNone, kWithdrawing, kTaking, kTelling };

// How often the hand-over looks at the server, and how long it waits at most for a manager (a busy
// machine may take seconds); past that it goes on as if the manager had answered.
constexpr int kLookEveryMs = 20;
constexpr auto kWithdrawWait = std::chrono::seconds(3);
constexpr auto kTakeWait = std::chrono::seconds(10);
constexpr auto kTellWait = std::chrono::seconds(2);

class ADock : public QObject {
public:
    explicit ADock(QWidget* window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
        qApp->installEventFilter(this);
        look_.setInterval(kLookEveryMs);
        connect(&look_, &QTimer::timeout, this, [this] { goOnHandingOver(); });
        FollowWindowManager(this, [this] { followManager(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show)
            becomeDockWhereWanted();
        else if (event->type() == QEvent::MouseButtonPress)
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == window_)
                takeFocus();
        return false;
    }

private:
    xcb_window_t id() const { return static_cast<xcb_window_t>(window_->winId()); }

    // The type is read as the window is mapped: it is set on every show, before the map.
    void becomeDockWhereWanted()
    {
        xcb_connection_t* c = X11Connection();
        if (!c)
            return;
        manager_ = X11ManagerWindow(c);
        const bool wanted = dockWanted(c);
        // An ordinary window keeps the type the toolkit gave it, unless it was a dock before.
        if (wanted || docked_)
            setType(c, wanted);
    }

    void setType(xcb_connection_t* c, bool dock)
    {
        docked_ = dock;
        // A manager may announce a frame for a dock as it stood before, and draws none.
        SetKnownFrame(window_, dock ? std::optional<QMargins>(QMargins()) : std::nullopt);
        X11SetWindowType(c, id(), dock ? "_NET_WM_WINDOW_TYPE_DOCK" : "_NET_WM_WINDOW_TYPE_NORMAL");
    }

    // Another manager runs now. It took the shown bar with the type it had, which may be wrong for it (a
    // manager reads the type only as it takes a window): the bar is then let go and shown again with the
    // right one. Once the manager has taken the program's windows, the bar and the windows below it are
    // placed again as at the start, as for a new work area.
    void followManager()
    {
        xcb_connection_t* c = X11Connection();
        if (!c || !window_->testAttribute(Qt::WA_WState_Created))
            return;
        const xcb_window_t manager = X11ManagerWindow(c);
        // Nobody reads the type while no manager runs: the next one is given what it needs.
        if (manager == XCB_WINDOW_NONE)
            return;
        const bool wanted = dockWanted(c);
        if (manager == manager_ && wanted == docked_)
            return;
        manager_ = manager;
        // A hidden bar has its type set at its next show.
        if (!window_->isVisible())
            return;
        if (wanted != docked_) {
            setType(c, wanted);
            if (handOver_ != AHandOver::kWithdrawing)
                withdraw(c);
        } else if (handOver_ == AHandOver::kNone) {
            await(AHandOver::kTaking, kTakeWait);
        }
    }

    // The way a program lets the manager go of a window: unmapped, and said so to the root window.
    void withdraw(xcb_connection_t* c)
    {
        const xcb_window_t root = X11Root(c);
        xcb_unmap_window(c, id());
        // The server takes an event as 32 bytes, more than this one's fields.
        union {
            xcb_unmap_notify_event_t notice;
            char bytes[32];
        } event{};
        event.notice.response_type = XCB_UNMAP_NOTIFY;
        event.notice.event = root;
        event.notice.window = id();
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       event.bytes);
        xcb_flush(c);
        await(AHandOver::kWithdrawing, kWithdrawWait);
    }

    void await(AHandOver step, std::chrono::steady_clock::duration most)
    {
        handOver_ = step;
        until_ = std::chrono::steady_clock::now() + most;
        look_.start();
    }

    void goOnHandingOver()
    {
        xcb_connection_t* c = X11Connection();
        const bool late = std::chrono::steady_clock::now() > until_;
        if (!c || !window_->testAttribute(Qt::WA_WState_Created)) {
            handOver_ = AHandOver::kNone;
            look_.stop();
            return;
        }
        if (handOver_ == AHandOver::kWithdrawing) {
            if (!late && !X11Withdrawn(c, id()))
                return;
            if (window_->isVisible()) {
                xcb_map_window(c, id());
                xcb_flush(c);
            }
            await(AHandOver::kTaking, kTakeWait);
            return;
        }
        if (handOver_ == AHandOver::kTaking) {
            if (!late && !takenAll(c))
                return;
            // A manager that moves a window as it takes it may tell the toolkit nothing, or tell it only what
            // its window knows already, while the widget keeps the place it asked for last; the toolkit skips a
            // move to where it believes a window stands. Asking for where the window stands tells it.
            for (QWidget* w : shownWindows())
                if (const std::optional<QPoint> at = X11MappedOrigin(w); at && *at != w->geometry().topLeft())
                    w->setGeometry(QRect(*at, w->size()));
            await(AHandOver::kTelling, kTellWait);
            return;
        }
        if (!late && !toldAll())
            return;
        handOver_ = AHandOver::kNone;
        look_.stop();
        SendToTopLevelWindows(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    }

    // The program's shown windows that a manager takes (not its menus and lists).
    static std::vector<QWidget*> shownWindows()
    {
        std::vector<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = w->windowType();
            if (w->isVisible() && w->testAttribute(Qt::WA_WState_Created) &&
                (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool))
                shown.push_back(w);
        }
        return shown;
    }

    // The manager has taken every shown window of the program.
    static bool takenAll(xcb_connection_t* c)
    {
        const std::vector<xcb_window_t> clients = X11ManagerClients(c);
        const std::vector<QWidget*> shown = shownWindows();
        return std::all_of(shown.begin(), shown.end(), [&](QWidget* w) {
            return std::find(clients.begin(), clients.end(), static_cast<xcb_window_t>(w->winId())) != clients.end();
        });
    }

    // The toolkit has every shown window of the program where the server has it.
    static bool toldAll()
    {
        const std::vector<QWidget*> shown = shownWindows();
        return std::all_of(shown.begin(), shown.end(), [](QWidget* w) {
            const std::optional<QPoint> at = X11MappedOrigin(w);
            return !at || *at == w->geometry().topLeft();
        });
    }

    // A click on the bar where the program does not hold it active: a dock takes the keyboard focus; a
    // window the manager has given the focus already is held active.
    void takeFocus()
    {
        xcb_connection_t* c = X11Connection();
        if (!c || window_->isActiveWindow())
            return;
        if (!docked_) {
            HoldActiveWhereFocused();
            return;
        }
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window_->winId()), XCB_CURRENT_TIME);
        xcb_flush(c);
    }

    QWidget* window_;
    bool docked_ = false;
    // The check window of the manager the bar's type was last chosen for.
    xcb_window_t manager_ = XCB_WINDOW_NONE;
    AHandOver handOver_ = AHandOver::kNone;
    std::chrono::steady_clock::time_point until_;
    QTimer look_;
};

} // namespace

void DockWhereStripsNeedIt(QWidget* window)
{
    if (window && X11Connection())
        new ADock(window);
}
