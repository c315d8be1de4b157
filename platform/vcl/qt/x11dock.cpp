#include "platform/vcl/qt/x11dock.h"

#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/x11props.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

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
        else if (event->type() == QEvent::MouseButtonPress && docked_)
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

    void takeFocus()
    {
        xcb_connection_t* c = X11Connection();
        if (!c || window_->isActiveWindow())
            return;
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window_->winId()), XCB_CURRENT_TIME);
        xcb_flush(c);
    }

    QWidget* window_;
    bool docked_ = false;
};

} // namespace

void DockWhereStripsNeedIt(QWidget* window)
{
    if (window && X11Connection())
        new ADock(window);
}
