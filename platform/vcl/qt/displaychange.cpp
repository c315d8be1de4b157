/*
 * Watches the size of Qt's primary screen and, whenever it differs from the last size noted,
 * broadcasts WM_DISPLAYCHANGE to the top-level windows. The watch keeps one connection and the
 * last size; follow moves the connection when the primary screen changes.
 */
#include "platform/vcl/qt/displaychange.h"

#include "platform/vcl/qt/application.h"

#include <QApplication>
#include <QScreen>

namespace {

struct AScreenWatch {
    QMetaObject::Connection connection;
    QSize size;
};

AScreenWatch& watch()
{
    static AScreenWatch w;
    return w;
}

void noteSize(const QSize& size)
{
    if (size == watch().size)
        return;
    watch().size = size;
    BroadcastDisplayChange(size.width(), size.height());
}

void follow(QScreen* screen)
{
    AScreenWatch& w = watch();
    // Drops the old screen's connection, so only the current primary screen reports sizes.
    QObject::disconnect(w.connection);
    if (!screen)
        return;
    w.connection = QObject::connect(screen, &QScreen::geometryChanged, qApp, [](const QRect& g) { noteSize(g.size()); });
    noteSize(screen->geometry().size());
}

} // namespace

void WatchDisplayChanges()
{
    static bool started = false;
    if (started || !qApp)
        return;
    started = true;
    // Seeds the size first, so follow's immediate noteSize broadcasts nothing for the starting
    // screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        watch().size = screen->geometry().size();
    follow(QGuiApplication::primaryScreen());
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, qApp, [](QScreen* screen) { follow(screen); });
}

void BroadcastDisplayChange(int width, int height)
{
    SendToTopLevelWindows(WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
}
