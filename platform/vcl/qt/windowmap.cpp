/*
 * Maps window handles to widgets and widgets to handles, using two process-wide maps that remember
 * keeps in step. Each entry also records whether the handle was registered as top-level and may
 * own the target made for it. When a widget is destroyed, ForgetWidget runs and removes both
 * entries, unregistering the handle only if it is top-level.
 */
#include "platform/vcl/qt/windowmap.h"

#include "platform/vcl/qt/application.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

namespace {

struct AEntry {
    QPointer<QWidget> widget;
    bool topLevel = false;
    // Holds the AWidgetTarget made by RegisterWidgetHandle, so it lives as long as the handle's
    // entry does.
    std::unique_ptr<w32::WindowTarget> ownedTarget;
};

std::map<HWND, AEntry>& entries()
{
    static std::map<HWND, AEntry> map;
    return map;
}

std::map<const QWidget*, HWND>& handles()
{
    static std::map<const QWidget*, HWND> map;
    return map;
}

// A registered widget that takes no messages of its own but can be shown and raised.
class AWidgetTarget : public w32::WindowTarget {
public:
    explicit AWidgetTarget(QWidget* w) : widget_(w) {}
    // Answers every message with 0; this target exists only for IsMinimized, Show and
    // BringToFront.
    LRESULT WindowProc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    bool IsMinimized() override { return widget_ && widget_->isMinimized(); }
    bool Show(int command) override { return ShowWidget(widget_, command); }
    bool BringToFront() override { return RaiseWidget(widget_); }

private:
    QPointer<QWidget> widget_;
};

HWND remember(QWidget* widget, HWND handle, bool topLevel, std::unique_ptr<w32::WindowTarget> owned)
{
    // A failed registration (handle 0) stores nothing and connects nothing.
    if (!handle)
        return 0;
    entries()[handle] = AEntry{widget, topLevel, std::move(owned)};
    handles()[widget] = handle;
    QObject::connect(widget, &QObject::destroyed, [widget] { ForgetWidget(widget); });
    return handle;
}

} // namespace

HWND RegisterTopLevel(QWidget* widget, const char* className, HWND owner, w32::WindowTarget* target)
{
    HWND h = w32::RegisterWindow(className, owner, target);
    // The caller's target is not owned by the entry, so ownedTarget stays empty.
    h = remember(widget, h, true, nullptr);
    if (h)
        WatchMessageSocket();
    return h;
}

HWND RegisterWidgetHandle(QWidget* widget)
{
    if (!widget)
        return 0;
    // A widget that already has a handle gets that same handle back, so it is never registered
    // twice.
    if (HWND h = HandleOfWidget(widget))
        return h;
    if (widget->isWindow()) {
        auto target = std::make_unique<AWidgetTarget>(widget);
        HWND h = w32::RegisterWindow("QWidget", 0, target.get());
        h = remember(widget, h, true, std::move(target));
        if (h)
            WatchMessageSocket();
        return h;
    }
    // A child widget takes a handle from the shared numbering without registering it; because
    // topLevel is false, ForgetWidget will not unregister it.
    return remember(widget, w32::NewWindowHandle(), false, nullptr);
}

void ForgetWidget(QWidget* widget)
{
    auto h = handles().find(widget);
    if (h == handles().end())
        return;
    auto it = entries().find(h->second);
    if (it != entries().end()) {
        // Only top-level handles were registered with the window table, so only they are
        // unregistered.
        if (it->second.topLevel)
            w32::UnregisterWindow(h->second);
        entries().erase(it);
    }
    handles().erase(h);
}

QWidget* WidgetOfHandle(HWND window)
{
    auto it = entries().find(window);
    // Yields nullptr if the widget is already gone but its entry is still present.
    return it == entries().end() ? nullptr : it->second.widget.data();
}

HWND HandleOfWidget(const QWidget* widget)
{
    auto it = handles().find(widget);
    return it == handles().end() ? 0 : it->second;
}
