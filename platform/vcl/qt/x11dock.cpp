#include "platform/vcl/qt/x11dock.h"

#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/x11keys.h"
#include "platform/vcl/qt/x11props.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdlib>
#include <string>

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

class ADock : public QObject {
public:
    explicit ADock(QWidget* window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
        qApp->installEventFilter(this);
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
    // The type is read as the window is mapped: it is set on every show, before the map.
    void becomeDockWhereWanted()
    {
        xcb_connection_t* c = X11Connection();
        if (!c)
            return;
        docked_ = dockWanted(c);
        if (!docked_)
            return;
        // A manager may announce a frame for the window as it stood before, and draws none.
        SetKnownFrame(window_, QMargins());
        X11SetWindowType(c, static_cast<xcb_window_t>(window_->winId()), "_NET_WM_WINDOW_TYPE_DOCK");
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
};

} // namespace

void DockWhereStripsNeedIt(QWidget* window)
{
    if (window && X11Connection()) {
        new ADock(window);
        KeepKeysWithTheirWindows(window);
    }
}

void HoldActiveWhereFocused()
{
    xcb_connection_t* c = X11Connection();
    // A modal window holds the program's keys while it is up, wherever the server puts the focus.
    if (!c || QApplication::activeModalWidget())
        return;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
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
