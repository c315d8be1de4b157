#include "platform/vcl/qt/platformchoice.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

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
std::string failureLine;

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

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // No platform started: Qt would abort here.
        if (QGuiApplication::platformName().isEmpty()) {
            std::fputs(failureLine.c_str(), stderr);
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

std::string DescribePlatforms(const std::string& platforms, const APlatformEnvironment& e)
{
    QStringList described;
    for (const QString& entry : QString::fromLocal8Bit(platforms.c_str()).split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0).toLower();
        if (name == QLatin1String("xcb"))
            described << (isSet(e.display) ? QStringLiteral("X display ") + QString::fromLocal8Bit(e.display)
                                           : QStringLiteral("X (no DISPLAY set)"));
        else if (name.startsWith(QLatin1String("wayland")))
            described << QStringLiteral("Wayland display ") +
                             (isSet(e.waylandDisplay) ? QString::fromLocal8Bit(e.waylandDisplay) : QStringLiteral("wayland-0"));
        else
            described << QStringLiteral("Qt platform ") + name;
    }
    if (described.isEmpty())
        return "Qt's own choice";
    return described.join(QStringLiteral(", ")).toLocal8Bit().toStdString();
}

namespace {

APlatformEnvironment environment()
{
    return {std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")};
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
    failureLine = "glimmerpress: no display can be reached (tried " +
                  DescribePlatforms(isSet(e.qpaPlatform) ? e.qpaPlatform : "", e) + "); the program ends.\n";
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
