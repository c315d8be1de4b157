#include "platform/vcl/qt/platformchoice.h"

#include "platform/win32/descriptors.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <sys/stat.h>

namespace Vcl {

namespace {

bool isSet(const char* value)
{
    return value && *value;
}

// A message Qt gave while the application was being made, kept with its context.
struct AHeldMessage {
    QtMsgType type;
    QString text;
    std::string file, function, category;
    bool hasFile, hasFunction, hasCategory;
    int line;
};

std::mutex heldLock;
std::vector<AHeldMessage> held;
QtMessageHandler previousHandler = nullptr;

// The platforms tried and the environment they were chosen from, as the watch found them.
struct AChoice {
    std::string platforms, display, waylandDisplay, runtimeDir;
};
AChoice choice;

// Gives the messages back to the handler they were meant for, which is installed again.
void releaseHeld()
{
    std::vector<AHeldMessage> messages;
    {
        std::lock_guard<std::mutex> lock(heldLock);
        if (!previousHandler)
            return;
        qInstallMessageHandler(previousHandler);
        messages.swap(held);
    }
    for (const AHeldMessage& m : messages) {
        const QMessageLogContext context(m.hasFile ? m.file.c_str() : nullptr, m.line,
                                         m.hasFunction ? m.function.c_str() : nullptr,
                                         m.hasCategory ? m.category.c_str() : nullptr);
        previousHandler(m.type, context, m.text);
    }
    std::lock_guard<std::mutex> lock(heldLock);
    previousHandler = nullptr;
}

// The line for a start that started no platform, from the messages held so far.
std::string noPlatformLine()
{
    std::vector<AQtMessage> said;
    {
        std::lock_guard<std::mutex> lock(heldLock);
        for (const AHeldMessage& m : held)
            said.push_back({m.category, m.text.toLocal8Bit().toStdString()});
    }
    const auto orNull = [](const std::string& v) { return v.empty() ? nullptr : v.c_str(); };
    const APlatformEnvironment e{orNull(choice.platforms), orNull(choice.display), orNull(choice.waylandDisplay),
                                 orNull(choice.runtimeDir)};
    return NoPlatformLine(choice.platforms, e, said);
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // No platform started: Qt would abort here. Its reasons come out first, then the program's line.
        if (QGuiApplication::platformName().isEmpty()) {
            // Short of descriptors, Qt finds no plugin at all: that is the cause, whatever Qt said.
            const std::string shortage = w32::DescriptorShortage();
            const std::string line = (shortage.empty() ? noPlatformLine()
                                                       : "glimmerpress: no Qt platform can be started (" + shortage +
                                                             "); the program ends.") +
                                     "\n";
            releaseHeld();
            std::fflush(stdout);
            std::fputs(line.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(1);
        }
        // Any other end is Qt's, told as usual after what came before it.
        const QtMessageHandler handler = previousHandler;
        releaseHeld();
        if (handler)
            handler(type, context, text);
        return;
    }
    std::lock_guard<std::mutex> lock(heldLock);
    held.push_back({type, text, context.file ? context.file : "", context.function ? context.function : "",
                    context.category ? context.category : "", context.file != nullptr,
                    context.function != nullptr, context.category != nullptr, context.line});
}

} // namespace

std::string ChoosePlatforms(const APlatformEnvironment& e)
{
    if (isSet(e.qpaPlatform))
        return {};
    return isSet(e.display) ? "xcb;wayland" : "wayland";
}

namespace {

// The names of a QT_QPA_PLATFORM list, in lower case and without their options.
QStringList platformNames(const std::string& platforms)
{
    QStringList names;
    for (const QString& entry : QString::fromLocal8Bit(platforms.c_str()).split(u';', Qt::SkipEmptyParts))
        names << entry.section(u':', 0, 0).toLower();
    return names;
}

bool isX(const QString& name)
{
    return name == QLatin1String("xcb");
}

bool isWayland(const QString& name)
{
    return name.startsWith(QLatin1String("wayland"));
}

QString waylandDisplay(const APlatformEnvironment& e)
{
    return isSet(e.waylandDisplay) ? QString::fromLocal8Bit(e.waylandDisplay) : QStringLiteral("wayland-0");
}

// One platform as a user knows it.
QString describe(const QString& name, const APlatformEnvironment& e)
{
    if (isX(name))
        return isSet(e.display) ? QStringLiteral("X display ") + QString::fromLocal8Bit(e.display)
                                : QStringLiteral("X (no DISPLAY set)");
    if (isWayland(name))
        return QStringLiteral("Wayland display ") + waylandDisplay(e);
    return QStringLiteral("Qt platform ") + name;
}

// Whether one of Qt's messages of the category (a prefix of it) holds the text, both without regard to case.
bool qtSaid(const std::vector<AQtMessage>& said, const char* category, const QString& text)
{
    for (const AQtMessage& m : said)
        if (QString::fromLocal8Bit(m.category.c_str()).startsWith(QLatin1String(category), Qt::CaseInsensitive) &&
            QString::fromLocal8Bit(m.text.c_str()).contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

// Whether a Wayland client finds no socket where it looks for the display: the display's name as a path,
// or that name in the runtime folder (without one, none is looked for).
bool noWaylandSocket(const APlatformEnvironment& e)
{
    const QString name = waylandDisplay(e);
    QString path = name;
    if (!name.startsWith(u'/')) {
        if (!isSet(e.runtimeDir))
            return true;
        path = QString::fromLocal8Bit(e.runtimeDir) + u'/' + name;
    }
    struct stat st{};
    return ::stat(path.toLocal8Bit().constData(), &st) != 0 || !S_ISSOCK(st.st_mode);
}

} // namespace

std::string DescribePlatforms(const std::string& platforms, const APlatformEnvironment& e)
{
    QStringList described;
    for (const QString& name : platformNames(platforms))
        described << describe(name, e);
    if (described.isEmpty())
        return "Qt's own choice";
    return described.join(QStringLiteral(", ")).toLocal8Bit().toStdString();
}

std::string NoPlatformLine(const std::string& platforms, const APlatformEnvironment& e,
                           const std::vector<AQtMessage>& said)
{
    QStringList failures;
    bool onlyDisplays = true;
    for (const QString& name : platformNames(platforms)) {
        const QString display = isX(name) || isWayland(name) ? QStringLiteral(" (for ") + describe(name, e) + u')'
                                                               : QString();
        // Where there is no display to reach, that is the cause, whether or not Qt has the plugin for it.
        const bool noX = isX(name) && (!isSet(e.display) ||
                                       qtSaid(said, "qt.qpa.xcb", QStringLiteral("could not connect to display")));
        if (noX || (isWayland(name) && noWaylandSocket(e))) {
            failures << describe(name, e) + QStringLiteral(" cannot be reached");
        } else if (qtSaid(said, "qt.qpa.plugin", QStringLiteral("could not find the Qt platform plugin \"") + name + u'"')) {
            failures << QStringLiteral("Qt has no platform plugin \"") + name + u'"' + display;
            onlyDisplays = false;
        } else {
            failures << QStringLiteral("Qt's platform plugin \"") + name + QStringLiteral("\" cannot be started") + display;
            onlyDisplays = false;
        }
    }
    if (onlyDisplays)
        return "glimmerpress: no display can be reached (tried " + DescribePlatforms(platforms, e) +
               "); the program ends.";
    return "glimmerpress: no Qt platform can be started: " +
           failures.join(QStringLiteral("; ")).toLocal8Bit().toStdString() + "; the program ends.";
}

namespace {

APlatformEnvironment environment()
{
    return {std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
            std::getenv("XDG_RUNTIME_DIR")};
}

} // namespace

void ApplyPlatformChoice()
{
    const std::string platforms = ChoosePlatforms(environment());
    if (!platforms.empty())
        ::setenv("QT_QPA_PLATFORM", platforms.c_str(), 1);
}

APlatformStart::APlatformStart()
{
    const APlatformEnvironment e = environment();
    const auto text = [](const char* v) { return std::string(isSet(v) ? v : ""); };
    choice = {text(e.qpaPlatform), text(e.display), text(e.waylandDisplay), text(e.runtimeDir)};
    std::lock_guard<std::mutex> lock(heldLock);
    previousHandler = qInstallMessageHandler(holdMessage);
}

APlatformStart::~APlatformStart()
{
    if (watching_)
        releaseHeld();
}

void APlatformStart::Started()
{
    watching_ = false;
    releaseHeld();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        std::fputs("glimmerpress: running as a Wayland client, which cannot place its windows: the main window "
                   "and the pictures may not stand where they belong.\n",
                   stderr);
}

} // namespace Vcl
