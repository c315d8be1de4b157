#include "platform/vcl/qt/displaychange.h"

#include "platform/vcl/qt/forms.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>

namespace {

struct AScreenWatch {
    QPointer<QScreen> screen;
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
    QObject::disconnect(w.connection);
    w.screen = screen;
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
    if (QScreen* screen = QGuiApplication::primaryScreen())
        watch().size = screen->geometry().size();
    follow(QGuiApplication::primaryScreen());
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, qApp, [](QScreen* screen) { follow(screen); });
}

void BroadcastDisplayChange(int width, int height)
{
    const LPARAM size = static_cast<LPARAM>((static_cast<std::uint32_t>(height) & 0xFFFF) << 16 |
                                            (static_cast<std::uint32_t>(width) & 0xFFFF));
    // A form may close or open others while it handles the notice: each is asked only while it lives.
    QList<QPointer<Vcl::TForm>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<Vcl::TForm*>(w))
            forms.append(form);
    for (const QPointer<Vcl::TForm>& form : forms)
        if (form)
            form->Dispatch(WM_DISPLAYCHANGE, 32, size);
}
