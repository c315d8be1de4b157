#include "platform/vcl/qt/x11frame.h"

#include <QGuiApplication>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <xcb/xcb.h>

namespace {

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The three atoms of the conventions, interned once per connection.
struct AAtoms {
    xcb_atom_t check, extents, request;
};

const AAtoms& atoms(xcb_connection_t* c)
{
    static xcb_connection_t* of = nullptr;
    static AAtoms a{};
    if (of != c) {
        a = AAtoms{intern(c, "_NET_SUPPORTING_WM_CHECK"), intern(c, "_NET_FRAME_EXTENTS"),
                   intern(c, "_NET_REQUEST_FRAME_EXTENTS")};
        of = c;
    }
    return a;
}

// The window's property of 32-bit values, when it holds at least `count` of them.
bool readCardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t* out,
                   int count)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, static_cast<uint32_t>(count)), nullptr);
    const bool ok = reply && reply->type == type && reply->format == 32 &&
                    xcb_get_property_value_length(reply) >= count * 4;
    if (ok)
        std::memcpy(out, xcb_get_property_value(reply), static_cast<std::size_t>(count) * 4);
    std::free(reply);
    return ok;
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    return setup ? xcb_setup_roots_iterator(setup).data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// A manager that follows the desktop conventions names its check window on the root window, and the check
// window names itself.
bool managerRuns(xcb_connection_t* c)
{
    const xcb_atom_t check = atoms(c).check;
    uint32_t fromRoot = 0;
    uint32_t fromItself = 0;
    return check != XCB_ATOM_NONE && readCardinals(c, rootOf(c), check, XCB_ATOM_WINDOW, &fromRoot, 1) &&
           readCardinals(c, fromRoot, check, XCB_ATOM_WINDOW, &fromItself, 1) && fromRoot == fromItself;
}

std::optional<QMargins> readExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents)
{
    uint32_t v[4] = {}; // left, right, top, bottom
    if (!readCardinals(c, window, extents, XCB_ATOM_CARDINAL, v, 4))
        return std::nullopt;
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

bool mapped(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool is = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return is;
}

} // namespace

bool X11FramesAnnounced()
{
    xcb_connection_t* c = connection();
    return c && managerRuns(c);
}

std::optional<QMargins> X11FrameExtents(QWidget* window, bool ask)
{
    xcb_connection_t* c = connection();
    if (!c || !window || !managerRuns(c))
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t extents = atoms(c).extents;
    if (!ask || mapped(c, id))
        return readExtents(c, id, extents);

    // An answer to an earlier request may be there: it was for the window as it was then.
    xcb_delete_property(c, id, extents);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = atoms(c).request;
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    // The manager answers by setting the property, as a rule within a millisecond; one that does not
    // answer costs this wait once per kind of window.
    constexpr auto kAnswerWait = std::chrono::milliseconds(200);
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    for (;;) {
        if (std::optional<QMargins> answer = readExtents(c, id, extents))
            return answer;
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
