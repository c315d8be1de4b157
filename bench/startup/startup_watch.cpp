// Measures how long a program takes to come up on an X server: starts the command and watches the
// server for the program's top-level windows.
//   startup_watch bare <command...>    seconds until the first top-level window is mapped
//   startup_watch editor <command...>  seconds until the editor's main window is mapped (its title begins
//                                      with "Vorenta Glimmerpress"), then until one of its picture windows
//                                      shows a picture (the middle of the window is no longer one flat
//                                      colour)
// A window manager may run: it maps its frame window around the program's window, so the program's window is
// looked for by its process id in each window mapped on the root and a few levels below it.
// Prints the times on one line and ends the command. Gives up after 30 seconds (exit status 1).
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

std::string Title(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    std::string title;
    if (reply) {
        title.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        free(reply);
    }
    return title;
}

// The window of the started program (by its _NET_WM_PID) among the mapped window and its descendants: a
// manager's frame holds the program's window a level or two deep, and may carry a title of its own. None
// where the program has none there.
xcb_window_t Owned(xcb_connection_t* c, xcb_atom_t pidAtom, pid_t pid, xcb_window_t window, int depth = 0)
{
    xcb_get_property_reply_t* owner =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool ours = owner && owner->format == 32 && xcb_get_property_value_length(owner) == 4 &&
                      *static_cast<const uint32_t*>(xcb_get_property_value(owner)) == uint32_t(pid);
    free(owner);
    if (ours)
        return window;
    if (depth >= 3)
        return XCB_WINDOW_NONE;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    xcb_window_t found = XCB_WINDOW_NONE;
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i)
        found = Owned(c, pidAtom, pid, children[i], depth + 1);
    free(tree);
    return found;
}

// Whether 32 x 32 pixels of the window, in its middle or a quarter in from its top left, hold more than a
// few colours: a photograph, not the empty view's flat background (a manager that tiles the window makes it
// larger than the photograph, which stands at its top left).
bool ShowsPicture(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!g)
        return false;
    const int width = g->width;
    const int height = g->height;
    free(g);
    for (const int part : {2, 4}) {
        const int x = width / part - 16;
        const int y = height / part - 16;
        if (x < 0 || y < 0)
            continue;
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 32, 32, ~0u), nullptr);
        if (!image)
            continue;
        const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
        const int count = xcb_get_image_data_length(image) / 4;
        std::set<uint32_t> colours;
        for (int i = 0; i < count && colours.size() <= 4; ++i)
            colours.insert(pixels[i] & 0xFFFFFF);
        free(image);
        if (colours.size() > 4)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_watch bare|editor command [arguments...]\n");
        return 2;
    }
    const bool editor = std::strcmp(argv[1], "editor") == 0;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (const int error = xcb_connection_has_error(c)) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "startup_watch: cannot reach the X server %s (error %d)\n", display ? display : "",
                     error);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr);
    const xcb_atom_t pidAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(atom);
    double mainMapped = -1;
    double shown = -1;
    std::set<xcb_window_t> pictures;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (Seconds(start) < 30) {
        poll(&fd, 1, pictures.empty() ? 50 : 1);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const xcb_window_t w = Owned(c, pidAtom, child, reinterpret_cast<xcb_map_notify_event_t*>(e)->window);
                if (w == XCB_WINDOW_NONE) {
                    // A window of the manager's own, or a frame it maps before the window in it.
                } else if (!editor) {
                    mainMapped = Seconds(start);
                } else if (Title(c, w).rfind("Vorenta Glimmerpress", 0) == 0) {
                    if (mainMapped < 0)
                        mainMapped = Seconds(start);
                } else {
                    pictures.insert(w);
                }
            }
            free(e);
        }
        if (!editor && mainMapped >= 0)
            break;
        for (xcb_window_t w : pictures)
            if (shown < 0 && ShowsPicture(c, w))
                shown = Seconds(start);
        if (mainMapped >= 0 && shown >= 0)
            break;
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    xcb_disconnect(c);
    if (mainMapped < 0 || (editor && shown < 0)) {
        std::fprintf(stderr, "startup_watch: gave up\n");
        return 1;
    }
    if (editor)
        std::printf("%.4f %.4f\n", mainMapped, shown);
    else
        std::printf("%.4f\n", mainMapped);
    return 0;
}
