// A program's top-level windows on an X server as a user sees them, for the desktop tests and the start
// probe: the mapped windows a process made, where each one's inside stands and the frame around it.
#pragma once

#include "support/x_values.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct ARect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; } // exclusive
    int bottom() const { return top + height; } // exclusive
    bool operator==(const ARect&) const = default;
};

inline std::string Text(const ARect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}

// A mapped window of a process's, with whether the manager passes it by (menus and lists).
struct AFoundWindow {
    xcb_window_t id;
    bool overrideRedirect;
};

namespace xframes_detail {

inline void Collect(xcb_connection_t* c, xcb_window_t w, pid_t pid, int depth, std::vector<AFoundWindow>& found)
{
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const std::vector<xcb_window_t> all(children, children + xcb_query_tree_children_length(tree));
    std::free(tree);
    const xcb_atom_t pidAtom = XAtom(c, "_NET_WM_PID");
    for (xcb_window_t child : all) {
        auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, child), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        const bool passed = a && a->override_redirect;
        std::free(a);
        if (!viewable)
            continue;
        const std::vector<uint32_t> owner = XValues(c, child, pidAtom, XCB_ATOM_CARDINAL);
        if (!owner.empty() && pid_t(owner[0]) == pid)
            found.push_back({child, passed});
        else if (depth < 4)
            Collect(c, child, pid, depth + 1, found);
    }
}

} // namespace xframes_detail

// The viewable windows under the root that a process made (by its _NET_WM_PID), a few levels down (a
// manager's frame holds them).
inline std::vector<AFoundWindow> XWindowsOf(xcb_connection_t* c, xcb_window_t root, pid_t pid)
{
    std::vector<AFoundWindow> found;
    xframes_detail::Collect(c, root, pid, 0, found);
    return found;
}

// Where a window's inside stands on the screen.
inline std::optional<ARect> XInside(xcb_connection_t* c, xcb_window_t root, xcb_window_t w)
{
    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    std::optional<ARect> r;
    if (g && at)
        r = ARect{at->dst_x, at->dst_y, g->width, g->height};
    std::free(g);
    std::free(at);
    return r;
}

// The window among the root's children that holds a window (a manager's frame window, or the window itself
// where the manager put it there), and its bounds with its border.
struct AHolder {
    xcb_window_t id;
    ARect bounds;
};

inline std::optional<AHolder> XHolder(xcb_connection_t* c, xcb_window_t root, xcb_window_t w)
{
    xcb_window_t top = w;
    for (;;) {
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        if (!tree)
            return std::nullopt;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            break;
        top = parent;
    }
    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
    if (!g)
        return std::nullopt;
    const AHolder holder{top, ARect{g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width}};
    std::free(g);
    return holder;
}

// The window with the frame a user sees around it: the one the manager announces, or else the window of the
// manager's that holds it among the root's children, less the shadow; the window alone where the manager
// put it among them itself. (A manager's window may reach past what it draws, with edges to grip that show
// nothing.)
inline std::optional<ARect> XFrame(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, int shadow)
{
    const std::optional<ARect> inside = XInside(c, root, w);
    const std::vector<uint32_t> extents = XValues(c, w, XAtom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    const std::optional<AHolder> holder = XHolder(c, root, w);
    if (!holder)
        return std::nullopt;
    if (inside && extents.size() == 4 && holder->id != w)
        return ARect{inside->left - int(extents[0]), inside->top - int(extents[2]),
                     inside->width + int(extents[0] + extents[1]), inside->height + int(extents[2] + extents[3])};
    ARect r = holder->bounds;
    if (inside && !(r == *inside))
        r = ARect{r.left + shadow, r.top + shadow, r.width - 2 * shadow, r.height - 2 * shadow};
    return r;
}
