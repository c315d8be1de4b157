#include "platform/vcl/qt/application.h"

#include "platform/vcl/qt/displaychange.h"
#include "platform/vcl/qt/painterthreads.h"
#include "platform/vcl/qt/qtext.h"
#include "platform/vcl/qt/windowmap.h"
#include "platform/win32/gui.h"
#include "platform/win32/message.h"
#include "platform/win32/registry.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <map>
#include <new>

namespace {

std::map<int, std::function<void()>>& idleHandlers()
{
    static std::map<int, std::function<void()>> handlers;
    return handlers;
}

bool runningIdle = false;

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                     [] { RunIdleHandlers(); });
    // Settings changed while handling events are written before the loop waits again.
    static const int settingsWriter = AddIdleHandler([] { w32::WriteSettings(); });
    (void)settingsWriter;
    WatchScreenChanges();
    LoadJapaneseQtTexts();
    KeepPainterThreads();
}

TApplication::~TApplication() = default;

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(&e);
    } catch (...) {
        ShowException(nullptr);
    }
    return false;
}

void TApplication::ShowException(const std::exception* error)
{
    QString text = error ? QString::fromLocal8Bit(error->what()) : QStringLiteral("unknown exception");
    std::string caption;
    std::string message;
    QStringToSjis(title_, caption);
    if (!QStringToSjis(text, message))
        message = "exception";
    MessageBoxA(0, message.c_str(), caption.c_str(), MB_OK | MB_ICONHAND);
}

bool LoadJapaneseQtTexts()
{
    // Owned by the application, so a later application loads them again.
    static QPointer<QTranslator> qtTexts;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    if (qtTexts)
        return true;
    auto* qt = new QTranslator(QCoreApplication::instance());
    // The program's own catalogue holds the texts Qt's lacks; installed last, it is asked first.
    auto* own = new QTranslator(qt);
    if (!qt->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !own->load(QStringLiteral(":/translations/glimmerpress_ja.qm"))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    QCoreApplication::installTranslator(own);
    qtTexts = qt;
    return true;
}

int AddIdleHandler(std::function<void()> handler)
{
    static int next = 1;
    idleHandlers()[next] = std::move(handler);
    return next++;
}

void RemoveIdleHandler(int id)
{
    idleHandlers().erase(id);
}

void RunIdleHandlers()
{
    if (runningIdle)
        return;
    runningIdle = true;
    // A handler may add or remove handlers: walk a copy of the ids.
    std::vector<int> ids;
    for (const auto& [id, handler] : idleHandlers())
        ids.push_back(id);
    for (int id : ids) {
        auto it = idleHandlers().find(id);
        if (it == idleHandlers().end())
            continue;
        try {
            it->second();
        } catch (...) {
            // Enabling and checking never stop the loop.
        }
    }
    runningIdle = false;
}

void WatchMessageSocket()
{
    static QPointer<QSocketNotifier> notifier;
    int fd = w32::MessageSocket();
    if (notifier || fd < 0 || !QCoreApplication::instance())
        return;
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier.data(), &QSocketNotifier::activated, [] { w32::ServeMessages(); });
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!WidgetOfHandle(window) || !QCoreApplication::instance()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    QTimer::singleShot(0, QCoreApplication::instance(), [window, message, wParam, lParam] {
        if (WidgetOfHandle(window))
            SendMessageA(window, message, wParam, lParam);
    });
    return TRUE;
}

void SendToTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window may close another while it handles the notice: look each one up again before sending.
    std::vector<HWND> handles;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (HWND h = HandleOfWidget(w))
            handles.push_back(h);
    for (HWND h : handles)
        if (WidgetOfHandle(h))
            SendMessageA(h, message, wParam, lParam);
}

namespace {

void watchWorkArea(QScreen* screen)
{
    if (!screen)
        return;
    QObject::connect(screen, &QScreen::availableGeometryChanged, screen, [screen] {
        if (screen == QGuiApplication::primaryScreen())
            SendToTopLevelWindows(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    });
}

} // namespace

void WatchScreenChanges()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    for (QScreen* screen : QGuiApplication::screens())
        watchWorkArea(screen);
    QObject::connect(app, &QGuiApplication::screenAdded, app, [](QScreen* screen) { watchWorkArea(screen); });
    WatchDisplayChanges();
}

bool ShowWidget(QWidget* widget, int command)
{
    if (!widget)
        return false;
    bool wasVisible = widget->isVisible();
    switch (command) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        widget->showMaximized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        widget->showNormal();
        break;
    default:
        widget->show();
        break;
    }
    return wasVisible;
}

bool RaiseWidget(QWidget* widget)
{
    if (!widget)
        return false;
    widget->raise();
    widget->activateWindow();
    return true;
}
