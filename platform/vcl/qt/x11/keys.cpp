#include "platform/vcl/qt/x11/keys.h"

#include "platform/vcl/qt/exposure.h"
#include "platform/vcl/qt/x11/frame.h"
#include "platform/vcl/qt/x11/props.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <map>

namespace {

// How many times the program has given a window the keys.
unsigned keysAsked = 0;

// The window that has the keyboard focus on the server.
xcb_window_t focusOnTheServer(xcb_connection_t* c)
{
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return focus;
}

bool isDock(xcb_connection_t* c, xcb_window_t id)
{
    uint32_t type = XCB_ATOM_NONE;
    return X11ReadCardinals(c, id, X11Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, &type, 1) &&
           type == X11Atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
}

// The server gives the focus only to a viewable window: one not mapped yet, or held from the manager, is
// refused (BadMatch).
bool viewable(xcb_connection_t* c, xcb_window_t id)
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    const bool is = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return is;
}

// Gives a viewable window the server's focus itself, as a manager does not for a dock.
void focusIfViewable(xcb_connection_t* c, xcb_window_t id)
{
    if (!viewable(c, id))
        return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb_flush(c);
}

// The program's window of that id, if any, shown or not.
QWidget* ownWindow(xcb_window_t id)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->testAttribute(Qt::WA_WState_Created) && static_cast<xcb_window_t>(w->winId()) == id)
            return w;
    return nullptr;
}

// The server's focus on a dock of the program's, which took it itself behind the manager's back, goes on
// to the window: a manager that holds the window active still (i3 keeps the window it had before the
// dock's click) moves no focus on a request for it.
void handOnFromADock(xcb_connection_t* c, QWidget* window)
{
    const xcb_window_t focus = focusOnTheServer(c);
    if (QWidget* dock = ownWindow(focus); dock && dock != window && isDock(c, focus))
        focusIfViewable(c, static_cast<xcb_window_t>(window->winId()));
}

// Gives a shown window the keyboard focus: a manager activates a window when asked (after whatever it
// does with the focus as another window goes, since it takes the two in the order they come), and a
// dock, which a manager does not focus, takes the focus itself.
void giveKeys(xcb_connection_t* c, QWidget* window)
{
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (isDock(c, id)) {
        focusIfViewable(c, id);
        return;
    }
    handOnFromADock(c, window);
    window->activateWindow();
}

class AKeys : public QObject {
public:
    explicit AKeys(QWidget* bar) : QObject(bar), bar_(bar) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (w->isWindow() && w->isModal()) {
                openers_[w] = {lentAt_ == keysAsked ? lender_ : nullptr, QApplication::activeWindow()};
                // Shown while a dock of the program's has the server's focus (the bar's tool button
                // clicked), it takes the focus on from the dock once on the screen: a manager that never
                // saw the dock take it holds the dialog focused already and moves nothing (i3).
                if (w->windowHandle())
                    AfterFirstExposure(w, -1, [w = QPointer<QWidget>(w)] {
                        if (xcb_connection_t* c = X11Connection(); c && w)
                            handOnFromADock(c, w);
                    });
            }
            break;
        case QEvent::Hide:
            if (w->isWindow() && w->isModal())
                giveBack(w);
            break;
        case QEvent::WindowActivate:
            if (w == bar_ && pending_)
                openPending();
            // The keys went elsewhere: the bar holds them for a window no longer.
            if (w->isWindow() && w != bar_ && w->windowType() != Qt::Popup)
                lender_ = nullptr;
            break;
        case QEvent::MouseButtonPress:
            pending_ = nullptr;
            break;
        case QEvent::KeyPress: {
            pending_ = nullptr;
            // Once, as the key reaches its window's focus widget (where the toolkit holds another window
            // active, that is not the program's focus widget).
            const QWidget* first = w->window()->focusWidget();
            if (!(first ? w == first : w->isWindow()))
                return false;
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && lender_)
                QTimer::singleShot(0, this, [this] { giveBackOnceTheMenuIsLeft(); });
            return openByAltKey(w, key);
        }
        default:
            break;
        }
        return false;
    }

private:
    // Once the code that ran the dialog is done, unless it gave a window the keys itself (as the
    // program's commands give them to the front picture). Where no window takes them back, the window the
    // manager gave them to is held active. Never both: the server's focus read while a request for the
    // keys is on its way is the manager's passing choice, and holding that window active would ask the
    // manager for it again, after the request.
    void giveBack(QWidget* dialog)
    {
        const auto found = openers_.find(dialog);
        const AOpener opener = found != openers_.end() ? found->second : AOpener{};
        if (found != openers_.end())
            openers_.erase(found);
        QTimer::singleShot(0, this, [opener, dialog, asked = keysAsked] {
            xcb_connection_t* c = X11Connection();
            if (!c || asked != keysAsked || QApplication::activeModalWidget())
                return;
            // The window the bar's menu was opened from, else the one that had the keys (the lender may
            // have gone with the dialog's answer: a picture closed unsaved).
            for (const QPointer<QWidget>& window : {opener.lender, opener.active})
                if (window && window != dialog && window->isVisible() && !window->isMinimized()) {
                    const xcb_window_t chosen = focusOnTheServer(c);
                    giveKeys(c, window);
                    // The manager gave the keys to another of the program's windows (the closed dialog's
                    // owner, as xfwm4 does) after the last event the toolkit stamps its request with.
                    if (chosen != static_cast<xcb_window_t>(window->winId()) && ownWindow(chosen) &&
                        !isDock(c, chosen))
                        X11ActivateStampedNow(window);
                    return;
                }
            HoldActiveWhereFocused();
        });
    }

    // Alt and a menu title's letter in another window of the program: the bar takes the keys, and its
    // menu opens once it has them (the bar's menu keys work while the toolkit holds the bar active). Such
    // keys typed while the server has the keys at the bar make it the active one and open the menu at once:
    // they reach the bar while the toolkit holds another window active (a manager that handed the focus on
    // twice in a row), or the window the toolkit took to have them (a manager that refused a request for
    // the keys, or ignores them all as weston's does, while the toolkit counts its own request as done).
    bool openByAltKey(QWidget* w, QKeyEvent* key)
    {
        xcb_connection_t* c = X11Connection();
        if (!c || key->modifiers() != Qt::AltModifier || bar_->isActiveWindow() || !bar_->isVisible() ||
            QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return false;
        auto* menus = bar_->findChild<QMenuBar*>();
        if (!menus || !menus->isVisible())
            return false;
        const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key->key())));
        for (QAction* title : menus->actions())
            if (title->menu() && title->isVisible() && title->isEnabled() &&
                QKeySequence::mnemonic(title->text()) == pressed) {
                pending_ = title;
                // The window the key was typed in lends the bar the keys for its menu: a dialog the menu's
                // command opens is one opened from that window (where the toolkit delivered the key to the
                // bar, the window it held active).
                QWidget* from = w->window() != bar_ ? w->window() : QApplication::activeWindow();
                lender_ = from != bar_ ? from : nullptr;
                lentAt_ = keysAsked;
                if (w->window() == bar_ || focusOnTheServer(c) == static_cast<xcb_window_t>(bar_->winId())) {
                    HoldActiveWhereFocused();
                    openPending();
                } else {
                    giveKeys(c, bar_);
                }
                return true;
            }
        return false;
    }

    // A menu that Alt and its letter opened in another window, left by its Escape keys with no command
    // chosen: that window takes the keys back, as it had them before the Alt key. The first Escape closes
    // the menu and leaves its title selected in the bar, whose arrow keys still need the keys.
    void giveBackOnceTheMenuIsLeft()
    {
        xcb_connection_t* c = X11Connection();
        auto* menus = bar_->findChild<QMenuBar*>();
        if (!c || !menus || menus->activeAction() || !lender_ || lentAt_ != keysAsked ||
            !bar_->isActiveWindow() || QApplication::activePopupWidget() || QApplication::activeModalWidget())
            return;
        if (lender_->isVisible() && !lender_->isMinimized())
            giveKeys(c, lender_);
    }

    void openPending()
    {
        const QPointer<QAction> title = pending_;
        pending_ = nullptr;
        auto* menus = bar_->findChild<QMenuBar*>();
        if (!menus || !title)
            return;
        menus->setActiveAction(title);
        // As the bar's own Alt keys open a menu: its first item selected, a submenu there left closed (a
        // menu's own key down does that where nothing is selected yet).
        if (QMenu* menu = title->menu(); menu && menu->isVisible() && !menu->activeAction()) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &down);
        }
    }

    // The windows a modal one was opened from: the one that lent the bar the keys for the menu whose
    // command opened it, if any, and the one that had the keys.
    struct AOpener {
        QPointer<QWidget> lender, active;
    };

    QWidget* bar_;
    std::map<QObject*, AOpener> openers_;
    QPointer<QAction> pending_;
    // The window whose Alt key gave the bar the keys, until another window takes them or the program gives
    // a window the keys itself (as lentAt_, the count of those, tells).
    QPointer<QWidget> lender_;
    unsigned lentAt_ = 0;
};

} // namespace

void NoteKeysGiven()
{
    ++keysAsked;
}

void KeepKeysWithTheirWindows(QWidget* bar)
{
    if (bar && X11Connection())
        new AKeys(bar);
}

void TakeKeysFromADock(QWidget* window)
{
    if (xcb_connection_t* c = X11Connection(); c && window && window->testAttribute(Qt::WA_WState_Created))
        handOnFromADock(c, window);
}

void GiveKeys(QWidget* window)
{
    if (xcb_connection_t* c = X11Connection(); c && window && window->testAttribute(Qt::WA_WState_Created))
        giveKeys(c, window);
}

bool KeysGoNowhere()
{
    xcb_connection_t* c = X11Connection();
    if (!c)
        return false;
    const xcb_window_t focus = focusOnTheServer(c);
    return focus == XCB_WINDOW_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
           focus == xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

void HoldActiveWhereFocused()
{
    xcb_connection_t* c = X11Connection();
    // A modal window holds the program's keys while it is up, wherever the server puts the focus.
    if (!c || QApplication::activeModalWidget())
        return;
    if (QWidget* window = ownWindow(focusOnTheServer(c));
        window && window->isVisible() && QApplication::activeWindow() != window) {
        // The toolkit's own way to be told which window is active; later versions keep it private.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(window);
        QT_WARNING_POP
    }
}
