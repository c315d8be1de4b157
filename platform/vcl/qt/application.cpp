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
#include <QString>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <new>
#include <utility>

namespace {

std::map<int, std::function<void()>>& idleHandlers()
{
    static std::map<int, std::function<void()>> handlers;
    return handlers;
}

bool runningIdle = false;

AFailureBoxHooks failureBoxes;

// Runs box(context) through the failure-box hooks; its answer, 0 when it threw.
int RunFailureBox(int (*box)(const void* context), const void* context) noexcept
{
    if (failureBoxes.show)
        return failureBoxes.show(box, context);
    try {
        return box(context);
    } catch (...) {
        return 0;
    }
}

// Writes the settings changed while handling events. A batch that failed is tried again only once its pause
// has passed, at a turn of the loop: a timer wakes the loop then, so that a program that waits for nothing
// else still writes it.
void WriteSettingsNow()
{
    w32::WriteSettings();
    const auto due = w32::SettingsRetryAt();
    QCoreApplication* app = QCoreApplication::instance();
    if (!due || !app)
        return;
    static QPointer<QTimer> retry;
    if (!retry) {
        retry = new QTimer(app);
        retry->setSingleShot(true);
        QObject::connect(retry.data(), &QTimer::timeout, app, [] { WriteSettingsNow(); });
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now());
    retry->start(std::max(wait, std::chrono::milliseconds(0)));
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                     [] { RunIdleHandlers(); });
    // Settings changed while handling events are written before the loop waits again.
    static const int settingsWriter = AddIdleHandler([] { WriteSettingsNow(); });
    (void)settingsWriter;
    WatchScreenChanges();
    LoadJapaneseQtTexts();
    // Without a single painting thread, a painting that Qt splits over its pool waits for ever: the
    // terminal learns why.
    if (KeepPainterThreads() == 0)
        std::fprintf(stderr, "%s: no painting thread could be made (too little memory?); painting a large "
                             "picture may never end\n",
                     qPrintable(QCoreApplication::applicationName()));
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

void TApplication::ShowException(const std::exception* error) noexcept
{
    if (starting_) {
        if (!startFailure_)
            startFailure_ = std::current_exception();
        return;
    }
    const auto box = [&] {
        const QString text = error ? QString::fromLocal8Bit(error->what()) : QStringLiteral("unknown exception");
        std::string caption;
        std::string message;
        QStringToSjis(title_, caption);
        if (!QStringToSjis(text, message))
            message = "exception";
        return MessageBoxA(0, message.c_str(), caption.c_str(), MB_OK | MB_ICONHAND);
    };
    RunFailureBox([](const void* context) { return (*static_cast<const decltype(box)*>(context))(); }, &box);
}

void SetFailureBoxHooks(const AFailureBoxHooks& hooks)
{
    failureBoxes = hooks;
}

void TApplication::BeginStart() noexcept
{
    starting_ = true;
    startFailure_ = nullptr;
}

std::exception_ptr TApplication::EndStart() noexcept
{
    starting_ = false;
    return std::exchange(startFailure_, nullptr);
}

namespace {

// Installs a catalogue once for the application: the application owns it, so a later application loads
// it again. False when it cannot be loaded.
bool installCatalogue(const QString& name, const std::function<bool(QTranslator&)>& load)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto* catalogue = new QTranslator(app);
    catalogue->setObjectName(name);
    if (!load(*catalogue)) {
        delete catalogue;
        return false;
    }
    QCoreApplication::installTranslator(catalogue);
    return true;
}

} // namespace

bool LoadJapaneseQtTexts()
{
    return LoadJapaneseQtTexts(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool LoadJapaneseQtTexts(const QString& qtCatalogues)
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    const bool qt = installCatalogue(QStringLiteral("QtJapaneseTexts"), [&](QTranslator& catalogue) {
        return catalogue.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"), qtCatalogues);
    });
    // The program's own catalogue holds the texts Qt's lacks and stands without it; installed last, it is
    // asked first.
    const bool own = installCatalogue(QStringLiteral("ProgramJapaneseTexts"), [](QTranslator& catalogue) {
        return catalogue.load(QStringLiteral(":/translations/glimmerpress_ja.qm"));
    });
    return qt && own;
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
    if (failureBoxes.takeBackRoom)
        failureBoxes.takeBackRoom();
    if (runningIdle)
        return;
    // A handler may add or remove handlers: walk a copy of the ids. In spent memory the copy may fail;
    // this pass is then left out (the next wait tries again) rather than throwing into Qt's loop.
    std::vector<int> ids;
    try {
        for (const auto& [id, handler] : idleHandlers())
            ids.push_back(id);
    } catch (...) {
        return;
    }
    runningIdle = true;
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
