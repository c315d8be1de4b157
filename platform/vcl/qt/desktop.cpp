#include "platform/vcl/qt/desktop.h"

#include "platform/vcl/qt/application.h"
#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/helpwindow.h"
#include "platform/vcl/qt/messagebox.h"
#include "platform/vcl/qt/qtext.h"
#include "platform/vcl/qt/windowmap.h"
#include "platform/vcl/qt/x11/strut.h"
#include "platform/win32/drives.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

// When the message boxes' icons are loaded, counted from the desktop's installation.
constexpr int kLoadIconsAfterMs = 1000;

} // namespace

int AQtDesktop::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags)
{
    // Under the offscreen platform nobody can answer: never block, answer the default button.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "message box (%s): %s\n", caption.c_str(), text.c_str());
        return DefaultMessageBoxAnswer(flags);
    }
    AMessageBoxLayout layout =
        BuildMessageBox(WidgetOfHandle(owner), QStringFromSjisLossy(text), QStringFromSjisLossy(caption), flags);
    return ExecMessageBox(layout);
}

void AQtDesktop::Beep(UINT)
{
    QApplication::beep();
}

ADesktopMetrics QtScreenMetrics()
{
    ADesktopMetrics m;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return m;
    // Windows puts the primary screen's top-left corner at (0, 0).
    QRect full = screen->geometry();
    QRect avail = screen->availableGeometry().translated(-full.topLeft());
    // The window manager's work area leaves out the strip the program's bar reserves; the program's
    // work area is the one without it.
    if (std::optional<int> top = WorkAreaTopOfOthers())
        avail.setTop(std::min(*top, avail.bottom() + 1));
    int w = full.width();
    int h = full.height();
    m.screenWidth = w;
    m.screenHeight = h;
    m.workArea = RECT{avail.left(), avail.top(), avail.left() + avail.width(), avail.top() + avail.height()};
    int insets[4] = {m.workArea.left, m.workArea.top, w - m.workArea.right, h - m.workArea.bottom};
    int edge = ABE_BOTTOM;
    for (int e = 0; e < 4; ++e)
        if (insets[e] > insets[edge])
            edge = e;
    m.taskbarEdge = static_cast<UINT>(edge);
    switch (edge) {
    case ABE_LEFT:
        m.taskbar = RECT{0, 0, m.workArea.left, h};
        break;
    case ABE_TOP:
        m.taskbar = RECT{0, 0, w, m.workArea.top};
        break;
    case ABE_RIGHT:
        m.taskbar = RECT{m.workArea.right, 0, w, h};
        break;
    default:
        m.taskbar = RECT{0, m.workArea.bottom, w, h};
        break;
    }
    return m;
}

ADesktopMetrics AQtDesktop::Metrics()
{
    return QtScreenMetrics();
}

// A window's rectangle is its outer frame (framegeometry.h).
bool AQtDesktop::WindowRect(HWND window, RECT& rect)
{
    QWidget* w = WidgetOfHandle(window);
    if (!w)
        return false;
    const QRect r = OuterBounds(w);
    rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return true;
}

bool AQtDesktop::MoveWindow(HWND window, int x, int y)
{
    QWidget* w = WidgetOfHandle(window);
    if (!w)
        return false;
    // The program's work area holds the strip its bar reserves, where no other window of the program goes.
    SetOuterBounds(w, BelowReservedStrip(w, QRect(QPoint(x, y), OuterBounds(w).size())));
    return true;
}

bool AQtDesktop::ResizeWindow(HWND window, int width, int height)
{
    QWidget* w = WidgetOfHandle(window);
    if (!w)
        return false;
    SetOuterBounds(w, QRect(OuterBounds(w).topLeft(), QSize(width, height)));
    return true;
}

HWND AQtDesktop::ShowHelp(HWND caller, const std::string& file, UINT command)
{
    std::string posix;
    if (!w32::WindowsToPosix(file, posix))
        return 0;
    // One help window serves every call: an open one is brought up again.
    THelpWindow* help = THelpWindow::Open(posix, WidgetOfHandle(caller) ? WidgetOfHandle(caller)->window() : nullptr);
    if (!help)
        return 0;
    if (command == HH_DISPLAY_SEARCH)
        help->ShowSearch();
    else
        help->ShowContents();
    if (help->isMinimized())
        help->showNormal();
    else
        help->show();
    RaiseWidget(help);
    return RegisterWidgetHandle(help);
}

void InstallQtDesktop()
{
    static AQtDesktop desktop;
    SetGuiDesktop(&desktop);
    // Once the start is over: reading the icon theme takes milliseconds the first windows should not wait.
    QTimer::singleShot(kLoadIconsAfterMs, qApp, [] { LoadMessageBoxIcons(); });
}
