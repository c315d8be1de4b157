#include "platform/vcl/qt/x11/dock.h"

#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/x11/keys.h"
#include "platform/vcl/qt/x11/props.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QWidget>

#include <optional>
#include <string>

namespace {

// The window's type as the program gave it last (a dynamic property: the manager's view of it).
constexpr const char* kDocked = "x11Docked";

// Openbox and Xfwm4 keep an ordinary window's own strip at its place: there the window keeps its title
// bar and its entry in the window list. Elsewhere a manager that lists both hints keeps a dock's strip; one
// that lists only one of them gets an ordinary window, and one that lists none at all is taken to support
// both (props.h).
bool dockWanted(xcb_connection_t* c)
{
    const std::string name = X11ManagerName(c);
    if (name.empty() || name == "Openbox" || name == "Xfwm4")
        return false;
    return X11ManagerSupports(c, "_NET_WM_STRUT_PARTIAL") && X11ManagerSupports(c, "_NET_WM_WINDOW_TYPE_DOCK");
}

void setType(xcb_connection_t* c, QWidget* window, bool dock)
{
    window->setProperty(kDocked, dock);
    // A manager may announce a frame for a dock as it stood before, and draws none.
    SetKnownFrame(window, dock ? std::optional<QMargins>(QMargins()) : std::nullopt);
    X11SetWindowType(c, static_cast<xcb_window_t>(window->winId()),
                     dock ? "_NET_WM_WINDOW_TYPE_DOCK" : "_NET_WM_WINDOW_TYPE_NORMAL");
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
    // The type is read as the window is mapped: it is set on every show, before the map. An ordinary
    // window keeps the type the toolkit gave it, unless it was a dock before.
    void becomeDockWhereWanted()
    {
        xcb_connection_t* c = X11Connection();
        if (!c)
            return;
        if (const bool wanted = dockWanted(c); wanted || X11Docked(window_))
            setType(c, window_, wanted);
    }

    // A click on the bar where the program does not hold it active: a dock takes the keyboard focus; a
    // window the manager has given the focus already is held active.
    void takeFocus()
    {
        xcb_connection_t* c = X11Connection();
        if (!c || window_->isActiveWindow())
            return;
        if (!X11Docked(window_)) {
            HoldActiveWhereFocused();
            return;
        }
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window_->winId()), XCB_CURRENT_TIME);
        xcb_flush(c);
    }

    QWidget* window_;
};

} // namespace

void DockWhereStripsNeedIt(QWidget* window)
{
    if (window && X11Connection())
        new ADock(window);
}

bool RetypeForTheManager(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window || !window->testAttribute(Qt::WA_WState_Created) || !X11ManagerRuns(c))
        return false;
    const bool wanted = dockWanted(c);
    if (wanted == X11Docked(window))
        return false;
    setType(c, window, wanted);
    return true;
}

bool X11Docked(const QWidget* window)
{
    return window && window->property(kDocked).toBool();
}
