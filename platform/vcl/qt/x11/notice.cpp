#include "platform/vcl/qt/x11/notice.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The program's second connection, to the display the toolkit reaches (named by DISPLAY: the program hands
// the toolkit no display of its own); opened on the first follower, kept for the program's life.
xcb_connection_t* listener()
{
    static xcb_connection_t* c = [] {
        xcb_connection_t* opened = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(opened)) {
            xcb_disconnect(opened);
            return static_cast<xcb_connection_t*>(nullptr);
        }
        return opened;
    }();
    return c && !xcb_connection_has_error(c) ? c : nullptr;
}

struct AFollower {
    QPointer<QObject> owner;
    xcb_window_t window;
    uint32_t mask;
    std::function<bool(const xcb_generic_event_t&)> heard;
    bool done = false;
};

std::vector<std::shared_ptr<AFollower>>& followers()
{
    static std::vector<std::shared_ptr<AFollower>> all;
    return all;
}

// The masks the followers listen with, by window.
std::map<xcb_window_t, std::vector<uint32_t>>& masks()
{
    static std::map<xcb_window_t, std::vector<uint32_t>> all;
    return all;
}

void selectMasks(xcb_connection_t* c, xcb_window_t window)
{
    uint32_t mask = 0;
    for (uint32_t m : masks()[window])
        mask |= m;
    if (mask == 0)
        masks().erase(window);
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

void forget(xcb_connection_t* c, xcb_window_t window, uint32_t mask)
{
    std::vector<uint32_t>& ms = masks()[window];
    if (const auto found = std::find(ms.begin(), ms.end(), mask); found != ms.end())
        ms.erase(found);
    selectMasks(c, window);
    xcb_flush(c);
}

// The window a notice is about: a property notice names it first, the structure notices after the window
// told.
xcb_window_t aboutWindow(const xcb_generic_event_t* e)
{
    switch (e->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY:
        return reinterpret_cast<const xcb_property_notify_event_t*>(e)->window;
    case XCB_CONFIGURE_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_DESTROY_NOTIFY:
        return reinterpret_cast<const xcb_map_notify_event_t*>(e)->window;
    default:
        return XCB_WINDOW_NONE;
    }
}

void deliver(xcb_connection_t* c, const xcb_generic_event_t* e)
{
    const xcb_window_t window = aboutWindow(e);
    // A follower's `heard` may follow another window meanwhile.
    for (const std::shared_ptr<AFollower>& f : std::vector(followers()))
        if (!f->done && f->owner && f->window == window && f->heard(*e))
            f->done = true;
    auto& all = followers();
    for (auto f = all.begin(); f != all.end();)
        if ((*f)->done || !(*f)->owner) {
            forget(c, (*f)->window, (*f)->mask);
            f = all.erase(f);
        } else {
            ++f;
        }
}

// Every notice read so far goes to its followers.
void deliverAll(xcb_connection_t* c)
{
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        deliver(c, e);
        std::free(e);
    }
}

void listen(xcb_connection_t* c, xcb_window_t window, uint32_t mask)
{
    masks()[window].push_back(mask);
    selectMasks(c, window);
    // The server has taken the mask once this is answered; the notices from before go to the followers
    // there were before.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    deliverAll(c);
}

// Reads the connection whenever the server sends on it (notices read during a round trip wake nothing:
// they are delivered right after it).
void readFromTheEventLoop(xcb_connection_t* c)
{
    static QPointer<QSocketNotifier> reader;
    if (reader || !QCoreApplication::instance())
        return;
    reader = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(reader, &QSocketNotifier::activated, reader, [c] {
        if (listener() == c)
            deliverAll(c);
    });
}

} // namespace

void X11FollowNotices(QObject* owner, xcb_window_t window, uint32_t mask,
                      std::function<bool(const xcb_generic_event_t&)> heard)
{
    xcb_connection_t* c = listener();
    if (!c || !owner)
        return;
    listen(c, window, mask);
    followers().push_back(std::make_shared<AFollower>(AFollower{owner, window, mask, std::move(heard)}));
    readFromTheEventLoop(c);
}

void X11CatchUpNotices()
{
    xcb_connection_t* c = listener();
    if (!c || followers().empty())
        return;
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    deliverAll(c);
}
