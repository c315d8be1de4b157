#include "platform/vcl/qt/x11/keys.h"

#include "platform/vcl/qt/x11/props.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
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

// Gives a shown window the keyboard focus: a manager activates a window when asked (after whatever it
// does with the focus as another window goes, since it takes the two in the order they come), and a
// dock, which a manager does not focus, takes the focus itself.
void giveKeys(xcb_connection_t* c, QWidget* window)
{
    const auto id = static_cast<xcb_window_t>(window->winId());
    uint32_t type = XCB_ATOM_NONE;
    if (X11ReadCardinals(c, id, X11Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, &type, 1) &&
        type == X11Atom(c, "_NET_WM_WINDOW_TYPE_DOCK")) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
        xcb_flush(c);
        return;
    }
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
            if (w->isWindow() && w->isModal())
                openers_[w] = QApplication::activeWindow();
            break;
        case QEvent::Hide:
            if (w->isWindow() && w->isModal())
                giveBack(w);
            break;
        case QEvent::WindowActivate:
            if (w == bar_ && pending_)
                openPending();
            break;
        case QEvent::MouseButtonPress:
            pending_ = nullptr;
            break;
        case QEvent::KeyPress: {
            pending_ = nullptr;
            // Once, as the key reaches its window's focus widget (where the toolkit holds another window
            // active, that is not the program's focus widget).
            const QWidget* first = w->window()->focusWidget();
            return (first ? w == first : w->isWindow()) && openByAltKey(w, static_cast<QKeyEvent*>(event));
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
        const QPointer<QWidget> opener = found != openers_.end() ? found->second : nullptr;
        if (found != openers_.end())
            openers_.erase(found);
        QTimer::singleShot(0, this, [opener, dialog, asked = keysAsked] {
            xcb_connection_t* c = X11Connection();
            if (!c || asked != keysAsked || QApplication::activeModalWidget())
                return;
            if (opener && opener != dialog && opener->isVisible() && !opener->isMinimized())
                giveKeys(c, opener);
            else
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

    void openPending()
    {
        const QPointer<QAction> title = pending_;
        pending_ = nullptr;
        if (auto* menus = bar_->findChild<QMenuBar*>(); menus && title)
            menus->setActiveAction(title);
    }

    QWidget* bar_;
    std::map<QObject*, QPointer<QWidget>> openers_;
    QPointer<QAction> pending_;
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

void GiveKeys(QWidget* window)
{
    if (xcb_connection_t* c = X11Connection(); c && window && window->testAttribute(Qt::WA_WState_Created))
        giveKeys(c, window);
}

void HoldActiveWhereFocused()
{
    xcb_connection_t* c = X11Connection();
    // A modal window holds the program's keys while it is up, wherever the server puts the focus.
    if (!c || QApplication::activeModalWidget())
        return;
    const xcb_window_t focus = focusOnTheServer(c);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->testAttribute(Qt::WA_WState_Created) &&
            static_cast<xcb_window_t>(window->winId()) == focus) {
            if (QApplication::activeWindow() != window) {
                // The toolkit's own way to be told which window is active; later versions keep it private.
                QT_WARNING_PUSH
                QT_WARNING_DISABLE_DEPRECATED
                QApplication::setActiveWindow(window);
                QT_WARNING_POP
            }
            return;
        }
}
