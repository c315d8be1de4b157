/*
 * Keeps windows away from the manager by parenting them to an unmapped override-redirect window at
 * the root's corner, and hands them back later. X11Hold takes a created, unmapped window whose
 * parent is the root, records its id in a shared set, and follows its structure notices to drop it
 * once destroyed. X11LetGo takes it out of the set and puts it back on the root where it stood,
 * mapping it only if the toolkit still shows it.
 */
#include "platform/vcl/qt/x11/hold.h"

#include "platform/vcl/qt/x11/notice.h"
#include "platform/vcl/qt/x11/props.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRect>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <optional>
#include <set>
#include <utility>

namespace {

std::set<xcb_window_t>& held()
{
    static std::set<xcb_window_t> windows;
    return windows;
}

// Where held windows are mapped: a window at the root's corner that is never mapped itself, so that what
// it holds stands where it would on the root, unseen, and no manager hears of it.
xcb_window_t holdingWindow(xcb_connection_t* c)
{
    static xcb_connection_t* of = nullptr;
    static xcb_window_t made = XCB_WINDOW_NONE;
    // Made once per connection; a new connection gets a window of its own.
    if (of != c) {
        of = c;
        made = xcb_generate_id(c);
        const uint32_t passBy = 1;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, made, X11Root(c), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &passBy);
    }
    return made;
}

xcb_window_t idOf(QWidget* window)
{
    if (!window || !window->testAttribute(Qt::WA_WState_Created))
        return XCB_WINDOW_NONE;
    return static_cast<xcb_window_t>(window->winId());
}

std::optional<QRect> geometryOf(xcb_connection_t* c, xcb_window_t id)
{
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    std::optional<QRect> at;
    if (g)
        at = QRect(g->x, g->y, g->width, g->height);
    std::free(g);
    return at;
}

class AAtTheMap : public QObject {
public:
    AAtTheMap(QWindow* handle, std::function<void()> atMap) : QObject(handle), atMap_(std::move(atMap))
    {
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && atMap_) {
            // Cleared before the call, so a Show during the callback cannot run it twice.
            std::exchange(atMap_, nullptr)();
            deleteLater();
        }
        // The show itself goes on unchanged.
        return false;
    }

private:
    std::function<void()> atMap_;
};

} // namespace

void X11AtTheMap(QWindow* handle, std::function<void()> atMap)
{
    if (handle)
        new AAtTheMap(handle, std::move(atMap));
}

void X11Hold(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    const xcb_window_t id = idOf(window);
    // Only a window not held, not mapped and still on the root, so never one a manager has framed.
    if (!c || id == XCB_WINDOW_NONE || held().count(id) || X11Mapped(c, id) || X11Parent(c, id) != X11Root(c))
        return;
    const std::optional<QRect> at = geometryOf(c, id);
    if (!at)
        return;
    // The holder stands at the root's 0,0, so the window keeps the same coordinates; being inside
    // an unmapped window, it is never viewable.
    xcb_reparent_window(c, id, holdingWindow(c), int16_t(at->x()), int16_t(at->y()));
    xcb_flush(c);
    held().insert(id);
    // Held no longer once gone: the server may give its number to another window.
    X11FollowNotices(QCoreApplication::instance(), id, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                     [id](const xcb_generic_event_t& e) {
                         // The mask drops the bit the server sets on sent events.
                         if ((e.response_type & 0x7f) == XCB_DESTROY_NOTIFY)
                             held().erase(id);
                         // Following ends once the id is gone, whether destroyed or let go.
                         return !held().count(id);
                     });
}

bool X11Held(xcb_window_t window)
{
    return held().count(window) != 0;
}

void X11LetGo(QWidget* window, bool askSize)
{
    xcb_connection_t* c = X11Connection();
    const xcb_window_t id = idOf(window);
    if (!c || !held().erase(id))
        return;
    const std::optional<QRect> at = geometryOf(c, id);
    // Unmapped first, so that the map that follows is asked of the manager.
    xcb_unmap_window(c, id);
    const uint32_t managed = 0;
    // No longer override-redirect, so its next map is the manager's to answer.
    xcb_change_window_attributes(c, id, XCB_CW_OVERRIDE_REDIRECT, &managed);
    // Where the geometry could not be read, the window goes to the root at 0,0 and no size is
    // asked.
    const QRect where = at.value_or(QRect());
    xcb_reparent_window(c, id, X11Root(c), int16_t(where.x()), int16_t(where.y()));
    if (askSize && at) {
        const uint32_t size[] = {uint32_t(where.width()), uint32_t(where.height())};
        xcb_configure_window(c, id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    }
    if (window->windowHandle() && window->windowHandle()->isVisible())
        xcb_map_window(c, id);
    xcb_flush(c);
}
