#include "platform/vcl/qt/x11/handover.h"

#include "platform/vcl/qt/application.h"
#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/x11/dock.h"
#include "platform/vcl/qt/x11/frame.h"
#include "platform/vcl/qt/x11/keys.h"
#include "platform/vcl/qt/x11/placeatmap.h"
#include "platform/vcl/qt/x11/props.h"
#include "platform/vcl/qt/x11/strut.h"
#include "platform/vcl/qt/x11/wmwatch.h"
#include "platform/win32/gui.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// From one manager's arrival to the next, how many times the bar is put back at the top after the manager
// moved it elsewhere: one that keeps it elsewhere has its way after that.
constexpr int kPlacesPerManager = 4;
// An attempt the manager answered by keeping the bar where it was is made again this long times the
// attempts made so far plus one (2, 3 and 4 seconds), on the event loop.
constexpr int kRetryAfterMs = 1000;
// Once a manager has taken the program's windows, they are placed again this many times more, a second apart:
// a manager still placing the windows it took may lose the moves asked meanwhile, or tell an old place.
constexpr int kSettleRounds = 3;

// How far the bar has come over a change of manager.
enum class AStep {
    kSettled,   // taken by the manager that runs, or by none where none runs
    kReleasing, // let go for a new type: the manager that holds it is to withdraw it
    kMapping,   // asked to be mapped, and asked again as managers come and go until one maps it
    kTaking,    // mapped: the manager is to list the program's shown windows among its clients
};

// The program's shown windows that a manager takes (not its menus and lists).
std::vector<QWidget*> shownWindows()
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

xcb_window_t idOf(const QWidget* w)
{
    return w && w->testAttribute(Qt::WA_WState_Created) ? static_cast<xcb_window_t>(w->winId())
                                                          : xcb_window_t(XCB_WINDOW_NONE);
}

// The window of the manager's that holds the window among the root's children (the window itself where it
// stands there).
xcb_window_t frameOf(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_window_t root = X11Root(c);
    for (int depth = 0; depth < 8; ++depth) {
        const xcb_window_t parent = X11Parent(c, window);
        if (parent == root || parent == XCB_WINDOW_NONE)
            break;
        window = parent;
    }
    return window;
}

// A manager that moves a window as it takes it may tell the toolkit nothing, or tell it only what its
// window knows already, while the widget keeps the place it asked for last; the toolkit skips a move to
// where it believes a window stands. Asking for where the window stands tells it.
void tellWhereTheyStand(const std::vector<QWidget*>& windows)
{
    for (QWidget* w : windows)
        if (const std::optional<QPoint> at = X11MappedOrigin(w); at && *at != w->geometry().topLeft())
            w->setGeometry(QRect(*at, w->size()));
}

class AHandOver : public QObject, public QAbstractNativeEventFilter {
public:
    explicit AHandOver(QWidget* bar) : QObject(bar), bar_(bar)
    {
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
        FollowWindowManager(this, [this](AManagerNotice notice) { heard(notice); });
        if (xcb_connection_t* c = X11Connection())
            managerRan_ = X11ManagerWindow(c) != XCB_WINDOW_NONE;
    }
    ~AHandOver() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == bar_ && event->type() == QEvent::Show) {
            // The type is chosen on every show for the manager that runs then (dock.h).
            if (xcb_connection_t* c = X11Connection())
                manager_ = X11ManagerWindow(c);
        } else if (event->type() == QEvent::WindowActivate && !stirring_ && step_ == AStep::kSettled) {
            // The window that has the keys, as long as no change is under way (a going manager and the
            // coming one hand the focus round as they like).
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow())
                keys_ = w;
        }
        return false;
    }

    // The bar's notices, and those of the manager's window that holds it.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t about = XCB_WINDOW_NONE;
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            about = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            break;
        case XCB_UNMAP_NOTIFY:
            about = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
            break;
        case XCB_REPARENT_NOTIFY:
            about = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
            break;
        case XCB_CONFIGURE_NOTIFY:
            about = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (xcb_connection_t* c = X11Connection();
                c && (notice->atom == X11Atom(c, "WM_STATE") || notice->atom == X11Atom(c, "_NET_FRAME_EXTENTS")))
                about = notice->window;
            break;
        }
        default:
            return false;
        }
        if (about != XCB_WINDOW_NONE && (about == idOf(bar_) || about == frame_))
            schedule(false);
        return false;
    }

private:
    void heard(AManagerNotice notice)
    {
        switch (notice) {
        case AManagerNotice::kStirring:
            // A list written before a manager that ran stirred is that one's; one written while none ran is
            // the coming manager's, which may take the windows before it names itself.
            if (!stirring_ && managerRan_)
                listedSinceStirring_ = false;
            stirring_ = true;
            break;
        case AManagerNotice::kChanged:
            stirring_ = false;
            if (xcb_connection_t* c = X11Connection())
                managerRan_ = X11ManagerWindow(c) != XCB_WINDOW_NONE;
            changed();
            break;
        case AManagerNotice::kListed:
            listed_ = listedSinceStirring_ = true;
            // Settled, a change of the list that takes in or drops none of the program's shown windows and
            // moves no other client's strip (another program's window that opens or closes) asks nothing of
            // the bar.
            if (step_ == AStep::kSettled && !stirring_ && !listedAnew())
                return;
            break;
        }
        schedule(true);
    }

    // The manager's list, as it now takes in the program's shown windows, or the strips of the other clients
    // it lists leave the top of the work area, changed since it was last looked at here.
    bool listedAnew()
    {
        xcb_connection_t* c = X11Connection();
        if (!c)
            return true;
        std::vector<xcb_window_t> clients = X11ManagerClients(c);
        std::sort(clients.begin(), clients.end());
        std::vector<xcb_window_t> ours;
        for (QWidget* w : shownWindows())
            if (std::binary_search(clients.begin(), clients.end(), idOf(w)))
                ours.push_back(idOf(w));
        std::sort(ours.begin(), ours.end());
        const std::optional<int> top = WorkAreaTopOfOthers();
        const bool anew = ours != ourListed_ || top != topOfOthers_;
        ourListed_ = std::move(ours);
        topOfOthers_ = top;
        return anew;
    }

    // The notices that come at once are answered together, outside the toolkit's handling of them.
    void schedule(bool managerSpoke)
    {
        managerSpoke_ = managerSpoke_ || managerSpoke;
        if (queued_)
            return;
        queued_ = true;
        QTimer::singleShot(0, this, [this] {
            queued_ = false;
            const bool spoke = std::exchange(managerSpoke_, false);
            advance(spoke);
        });
    }

    // Another manager runs now. It took the shown bar with the type it had, which may be wrong for it: the
    // bar is then let go, to be mapped again with the right one. Once the manager has taken the program's
    // windows, they are placed again as at the start.
    void changed()
    {
        xcb_connection_t* c = X11Connection();
        if (!c || !bar_->testAttribute(Qt::WA_WState_Created))
            return;
        const xcb_window_t manager = X11ManagerWindow(c);
        // Nobody reads the type while no manager runs: the next one is given what it needs.
        if (manager == XCB_WINDOW_NONE)
            return;
        // A hidden bar has its type set at its next show.
        const bool retyped = bar_->isVisible() && RetypeForTheManager(bar_);
        if (manager == manager_ && !retyped)
            return;
        manager_ = manager;
        ++settling_;
        // Only a list the coming manager wrote (since its announcements began) tells that it has taken the
        // program's windows.
        listed_ = listedSinceStirring_;
        places_ = kPlacesPerManager;
        askedAt_.reset();
        if (!bar_->isVisible())
            return;
        if (retyped && (step_ == AStep::kSettled || step_ == AStep::kTaking))
            withdraw(c);
        else if (step_ == AStep::kSettled)
            step_ = AStep::kTaking;
    }

    // The way a program lets the manager go of a window: unmapped, and said so to the root window.
    void withdraw(xcb_connection_t* c)
    {
        const xcb_window_t root = X11Root(c);
        const xcb_window_t id = idOf(bar_);
        xcb_unmap_window(c, id);
        // The server takes an event as 32 bytes, more than this one's fields.
        union {
            xcb_unmap_notify_event_t notice;
            char bytes[32];
        } event{};
        event.notice.response_type = XCB_UNMAP_NOTIFY;
        event.notice.event = root;
        event.notice.window = id;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       event.bytes);
        xcb_flush(c);
        step_ = AStep::kReleasing;
    }

    void map(xcb_connection_t* c)
    {
        // A manager takes a dock where it stands as it maps (it stood inside the frame the manager before gave
        // it as an ordinary window): at the top, and the toolkit knows it. An ordinary window is placed again
        // once it is framed.
        if (X11Docked(bar_) && !X11PlacesOnlyAtMap()) {
            const QPoint at(PrimaryScreenOrigin().x(), PrimaryScreenOrigin().y() + WorkAreaTopOfOthers().value_or(0));
            // The server counts device pixels; the toolkit may believe the bar there already.
            const qreal ratio = bar_->devicePixelRatio();
            const uint32_t device[] = {uint32_t(qRound(at.x() * ratio)), uint32_t(qRound(at.y() * ratio))};
            xcb_configure_window(c, idOf(bar_), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, device);
            bar_->setGeometry(QRect(at, bar_->size()));
        }
        xcb_map_window(c, idOf(bar_));
        xcb_flush(c);
        step_ = AStep::kMapping;
    }

    // Each step goes on as far as the server's state lets it. A request to map may reach a manager that is
    // going (it still holds the root's requests and answers none): whenever a manager speaks, a bar that
    // no manager holds is asked to be mapped again.
    void advance(bool managerSpoke)
    {
        xcb_connection_t* c = X11Connection();
        if (!c || !bar_->testAttribute(Qt::WA_WState_Created) || !bar_->isVisible()) {
            step_ = AStep::kSettled;
            return;
        }
        const xcb_window_t id = idOf(bar_);
        watchFrame(c, id);
        const bool mapped = X11Mapped(c, id);
        switch (step_) {
        case AStep::kReleasing:
            // Mapped again by none of the program's requests: the manager that held it, going, gave its
            // windows back mapped as it ended. The coming one may keep a dock where it took it: a dock is let
            // go again, to be moved to the top before its map. An ordinary bar is put back once it is taken.
            if (mapped && X11Docked(bar_))
                withdraw(c);
            else if (mapped)
                step_ = AStep::kTaking;
            else if (X11Withdrawn(c, id))
                map(c);
            break;
        case AStep::kMapping:
            if (mapped)
                step_ = AStep::kTaking;
            else if (managerSpoke && X11Withdrawn(c, id))
                map(c);
            break;
        case AStep::kTaking:
        case AStep::kSettled:
            if (!mapped && X11Withdrawn(c, id) && (managerSpoke || step_ == AStep::kTaking))
                map(c);
            break;
        }
        if (step_ == AStep::kTaking && takenAll(c)) {
            step_ = AStep::kSettled;
            placeAgain();
            placeAgainWhileSettling();
            giveKeysBack();
        } else if (step_ == AStep::kSettled && mapped && !stirring_) {
            keepAtTheTop(c);
        }
    }

    // The manager that runs has taken every shown window of the program (none runs: nobody takes them).
    bool takenAll(xcb_connection_t* c) const
    {
        if (X11ManagerWindow(c) == XCB_WINDOW_NONE || !X11ManagerSupports(c, "_NET_CLIENT_LIST"))
            return true;
        if (!listed_)
            return false;
        const std::vector<xcb_window_t> clients = X11ManagerClients(c);
        const std::vector<QWidget*> shown = shownWindows();
        return std::all_of(shown.begin(), shown.end(), [&](QWidget* w) {
            return std::find(clients.begin(), clients.end(), idOf(w)) != clients.end();
        });
    }

    // The bar and the windows below it are placed as for a new work area, the toolkit told first where
    // the server has them.
    void placeAgain()
    {
        tellWhereTheyStand(shownWindows());
        SendToTopLevelWindows(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    }

    // The windows are placed again a few times after the change, the toolkit told each time where the
    // server has them; a later change ends the rounds.
    void placeAgainWhileSettling()
    {
        const int change = ++settling_;
        for (int round = 1; round <= kSettleRounds; ++round)
            QTimer::singleShot(kRetryAfterMs * round, this, [this, change] {
                if (change != settling_ || step_ != AStep::kSettled || !bar_->isVisible())
                    return;
                placeAgain();
                // A coming manager still settling on a busy machine may drop the keys on the root after it
                // gave them: the window that had them takes them again.
                if (KeysGoNowhere())
                    giveKeysBack();
            });
    }

    // The window that had the keys before the change has them again.
    void giveKeysBack()
    {
        if (keys_ && keys_->isVisible() && !keys_->isMinimized() && !QApplication::activeModalWidget())
            GiveKeys(keys_);
    }

    // A manager moved the bar off the top (or took it there late): it is placed again, a few times at most
    // per manager. A manager that places a window only as it maps it keeps no later move (placeatmap.h).
    void keepAtTheTop(xcb_connection_t*)
    {
        const std::optional<QPoint> at = X11MappedOrigin(bar_);
        if (!at || X11PlacesOnlyAtMap())
            return;
        // Wherever it stands, the toolkit (and the strip, which follows the bar) knows it: a manager that
        // moves the bar back where the toolkit last heard it was tells it nothing new.
        tellWhereTheyStand({bar_});
        // The frame as the manager has it now (the toolkit learns a new one as the bar is next exposed); one
        // the manager has yet to tell is waited for.
        const std::optional<QMargins> frame = X11Docked(bar_) ? QMargins() : X11FrameExtents(bar_);
        if (!frame)
            return;
        const int top = at->y() - frame->top();
        const int wanted = PrimaryScreenOrigin().y() + WorkAreaTopOfOthers().value_or(0);
        if (top == wanted) {
            askedAt_.reset();
            return;
        }
        if (places_ <= 0)
            return;
        // A manager that answers by putting the bar back where it was may still be placing it (kwin places a
        // dock it takes late once it is done starting, over a request that came before): asked again a while
        // later, longer each time, as long as the attempts last.
        if (askedAt_ == top && !retryDue_) {
            if (!retryQueued_) {
                retryQueued_ = true;
                QTimer::singleShot(kRetryAfterMs * (kPlacesPerManager + 1 - places_), this, [this] {
                    retryQueued_ = false;
                    retryDue_ = true;
                    schedule(false);
                });
            }
            return;
        }
        retryDue_ = false;
        askedAt_ = top;
        --places_;
        placeAgain();
    }

    // The notices of the manager's window that holds the bar are read too: a manager moves that window,
    // not the bar in it.
    void watchFrame(xcb_connection_t* c, xcb_window_t id)
    {
        const xcb_window_t frame = frameOf(c, id);
        if (frame == frame_ || frame == id)
            return;
        frame_ = frame;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, frame, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }

    QWidget* bar_;
    AStep step_ = AStep::kSettled;
    // The check window of the manager the bar's type was last chosen for.
    xcb_window_t manager_ = XCB_WINDOW_NONE;
    xcb_window_t frame_ = XCB_WINDOW_NONE;
    // Announcements came that have not kept still yet, and the coming manager has written its list of
    // clients since they began.
    bool stirring_ = false;
    // A manager ran as the last change ended (or as the program started).
    bool managerRan_ = true;
    bool listed_ = false;
    bool listedSinceStirring_ = false;
    bool queued_ = false;
    bool managerSpoke_ = false;
    // The window that had the keys before the change.
    QPointer<QWidget> keys_;
    int places_ = kPlacesPerManager;
    // The bar's top as the manager put it when the program last placed it again; an attempt at that place
    // again is queued, or due.
    std::optional<int> askedAt_;
    bool retryQueued_ = false;
    bool retryDue_ = false;
    // Counts the changes, so that the rounds of placing again of one that another followed end.
    int settling_ = 0;
    // The program's shown windows the manager listed, and the top of the work area the other clients' strips
    // left, when its list was last looked at.
    std::vector<xcb_window_t> ourListed_;
    std::optional<int> topOfOthers_;
};

} // namespace

void FollowManagersWithTheBar(QWidget* bar)
{
    if (bar && X11Connection())
        new AHandOver(bar);
}
