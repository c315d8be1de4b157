#include "platform/vcl/qt/x11/notice.h"

#include <cstdlib>
#include <poll.h>

namespace {

// The program's second connection, to the display the toolkit reaches (named by DISPLAY: the program hands
// the toolkit no display of its own); opened on the first wait, kept for the program's life.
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

void listen(xcb_connection_t* c, xcb_window_t window, uint32_t mask)
{
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    // The server has taken the mask once this is answered; notices from before are dropped.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* old = xcb_poll_for_queued_event(c))
        std::free(old);
}

} // namespace

AX11Notice::AX11Notice(xcb_window_t window, uint32_t mask) : window_(window)
{
    if (xcb_connection_t* c = listener())
        listen(c, window_, mask);
}

AX11Notice::~AX11Notice()
{
    if (xcb_connection_t* c = listener()) {
        const uint32_t none = 0;
        xcb_change_window_attributes(c, window_, XCB_CW_EVENT_MASK, &none);
        xcb_flush(c);
    }
}

bool AX11Notice::Await(uint8_t type, std::chrono::milliseconds most, xcb_atom_t property)
{
    xcb_connection_t* c = listener();
    if (!c)
        return false;
    auto about = [&](const xcb_generic_event_t* e) {
        if ((e->response_type & 0x7f) != type)
            return false;
        switch (type) {
        case XCB_CONFIGURE_NOTIFY:
            return reinterpret_cast<const xcb_configure_notify_event_t*>(e)->window == window_;
        case XCB_MAP_NOTIFY:
            return reinterpret_cast<const xcb_map_notify_event_t*>(e)->window == window_;
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            return p->window == window_ && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
        }
        default:
            return false;
        }
    };
    const auto deadline = std::chrono::steady_clock::now() + most;
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const bool answered = about(e);
            std::free(e);
            if (answered)
                return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c))
            return false;
        pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&readable, 1, int(left.count()) + 1);
    }
}
