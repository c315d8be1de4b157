// The program as users start it on the desktops they run, one row a desktop: GNOME's and KDE's window
// managers on X and as Wayland compositors with XWayland, Xfce's, openbox, openbox with Qt's scaling, and
// weston with XWayland. The program runs as its own process; the test reads its windows from X, and clicks
// and types through the test extension of the X server where the desktop takes its mouse and keyboard
// from, as a user's mouse and keyboard do, so the keys go wherever the desktop has put the keyboard focus.
#include "support/desktop_session.h"
#include "support/test_data.h"
#include "support/wait_until.h"
#include "support/x_frames.h"
#include "support/x_keys.h"
#include "support/x_values.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The X server as a test sees it.
class AScreen {
public:
    // A manager's frame windows may reach past the frames they draw by a shadow that shows nothing. A screen
    // of no display connects nowhere, and is not Ok.
    explicit AScreen(const std::string& display, int shadow = 0)
        : c_(display.empty() ? nullptr : xcb_connect(display.c_str(), nullptr)), shadow_(shadow)
    {
        if (!c_ || xcb_connection_has_error(c_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        ok_ = true;
    }
    ~AScreen() { xcb_disconnect(c_); }
    AScreen(const AScreen&) = delete;
    AScreen& operator=(const AScreen&) = delete;

    bool Ok() const { return ok_; }

    xcb_atom_t Atom(const char* name) const
    {
        return XAtom(c_, name);
    }

    // A list of 32-bit values, whole (a manager's list of what it supports may run to a few hundred).
    std::vector<uint32_t> Values(xcb_window_t window, const char* name, xcb_atom_t type) const
    {
        return XValues(c_, window, Atom(name), type);
    }

    // Whether the window has the property, of the type (an empty list counts).
    bool Has(xcb_window_t window, const char* name, xcb_atom_t type) const
    {
        auto* reply = xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, Atom(name), type, 0, 0), nullptr);
        const bool has = reply && reply->type == type;
        std::free(reply);
        return has;
    }

    std::string TextOf(xcb_window_t window, const char* name) const
    {
        auto* reply = xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, Atom(name), XCB_ATOM_ANY, 0, 256),
                                             nullptr);
        std::string text;
        if (reply && reply->format == 8)
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        size_t(xcb_get_property_value_length(reply)));
        std::free(reply);
        return text;
    }

    // The viewable windows under the root that a process made, with whether the manager passes them by.
    using AWindow = AFoundWindow;
    std::vector<AWindow> WindowsOf(pid_t pid) const { return XWindowsOf(c_, root_, pid); }

    // Where a window's inside stands on the screen.
    std::optional<ARect> Client(xcb_window_t w) const { return XInside(c_, root_, w); }

    // The window with the frame a user sees around it (x_frames.h).
    std::optional<ARect> Frame(xcb_window_t w) const { return XFrame(c_, root_, w, shadow_); }

    // The share of the window's bottom row and right column that is painted, where the other windows do not
    // cover it (the server keeps no contents there): the server leaves black what the program does not paint
    // of a window larger than the program believes. Nothing where all of them is covered.
    std::optional<double> PaintedEdges(xcb_window_t w, const std::vector<ARect>& others) const
    {
        const std::optional<ARect> inside = Client(w);
        if (!inside || inside->width < 2 || inside->height < 2)
            return std::nullopt;
        int seen = 0, painted = 0;
        const ARect bottom{0, inside->height - 1, inside->width, 1};
        const ARect right{inside->width - 1, 0, 1, inside->height};
        for (const ARect& edge : {bottom, right}) {
            const std::vector<uint8_t> pixels = Pixels(w, edge);
            if (!pixels.empty()) {
                for (int i = 0; i < edge.width * edge.height; ++i) {
                    const int x = inside->left + edge.left + (edge.width > 1 ? i : 0);
                    const int y = inside->top + edge.top + (edge.width > 1 ? 0 : i);
                    if (std::any_of(others.begin(), others.end(), [&](const ARect& o) {
                            return x >= o.left && x < o.right() && y >= o.top && y < o.bottom();
                        }))
                        continue;
                    ++seen;
                    painted += (pixels[4 * i] | pixels[4 * i + 1] | pixels[4 * i + 2]) != 0;
                }
            }
        }
        return seen ? std::optional<double>(double(painted) / seen) : std::nullopt;
    }

    // The pixels of an area of the window's inside as the server holds them, four bytes each at the depths
    // Xvfb and the desktops use (empty where it gave fewer).
    std::vector<uint8_t> Pixels(xcb_window_t w, const ARect& area) const
    {
        auto* image = xcb_get_image_reply(c_,
                                          xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(area.left),
                                                        int16_t(area.top), uint16_t(area.width),
                                                        uint16_t(area.height), ~0u),
                                          nullptr);
        std::vector<uint8_t> pixels;
        const int size = 4 * area.width * area.height;
        if (image && xcb_get_image_data_length(image) >= size)
            pixels.assign(xcb_get_image_data(image), xcb_get_image_data(image) + size);
        std::free(image);
        return pixels;
    }

    // The resources the X server keeps for its programs, as a desktop sets them (xrdb).
    void SetResources(const std::string& text) const
    {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                            uint32_t(text.size()), text.data());
        xcb_flush(c_);
    }

    // The time of the last click or key a window took, as the program notes it for the manager (on a
    // window of its own for that where it names one); nothing where it notes none.
    std::optional<uint32_t> UserTime(xcb_window_t w) const
    {
        const std::vector<uint32_t> holder = Values(w, "_NET_WM_USER_TIME_WINDOW", XCB_ATOM_WINDOW);
        const std::vector<uint32_t> time =
            Values(holder.empty() ? w : holder[0], "_NET_WM_USER_TIME", XCB_ATOM_CARDINAL);
        return time.empty() ? std::nullopt : std::optional<uint32_t>(time[0]);
    }

    // The window the manager names active.
    xcb_window_t Active() const
    {
        const std::vector<uint32_t> a = Values(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return a.empty() ? xcb_window_t(XCB_WINDOW_NONE) : xcb_window_t(a[0]);
    }

    // The window that has the keyboard focus.
    xcb_window_t Focus() const
    {
        auto* reply = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return focus;
    }

    xcb_window_t Parent(xcb_window_t w) const
    {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        return parent;
    }

    // A message to the manager about a window, as a pager or the frame's buttons send it.
    void AskTheManager(xcb_window_t w, const char* request, std::vector<uint32_t> data) const
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = w;
        message.type = Atom(request);
        std::copy(data.begin(), data.end(), message.data.data32);
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c_);
    }

    // Whether the manager lists the hint among those it supports.
    bool ManagerSupports(const char* hint) const
    {
        const std::vector<uint32_t> supported = Values(root_, "_NET_SUPPORTED", XCB_ATOM_ATOM);
        return std::find(supported.begin(), supported.end(), Atom(hint)) != supported.end();
    }

    // Returns once the manager has handled what the server sent it so far (a click it holds before it lets
    // a window have it, for one): it answers requests in turn, and here one for the frame of a window of
    // the test's that it does not manage. For a manager that lists _NET_REQUEST_FRAME_EXTENTS.
    bool AwaitTheManager() const
    {
        const xcb_window_t probe = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        AskTheManager(probe, "_NET_REQUEST_FRAME_EXTENTS", {});
        const bool answered = WaitUntil([&] { return Has(probe, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL); });
        xcb_destroy_window(c_, probe);
        xcb_flush(c_);
        return answered;
    }

    // The mouse and keyboard, through the test extension. Where it rests, the pointer stays a moment at the
    // place before the press, as a hand does (kwin_x11 has let a press on a dock that came at once after
    // the pointer's moves go nowhere).
    void Click(int x, int y, bool rests = false) const
    {
        // From the screen's bottom left corner: a compositor in a window of its own (ADesktopSession) takes
        // the pointer's place as it enters that window, and follows its moves from there.
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int bottom = xcb_setup_roots_iterator(setup).data->height_in_pixels - 1;
        for (const auto& [atX, atY] : {std::pair{0, bottom}, std::pair{x, y}}) {
            xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(atX), int16_t(atY), 0);
            // Each move taken before the next: the server has once it answers a request sent after it
            // (where it put the pointer: a window that holds the pointer keeps it inside).
            Pointer();
        }
        // The click once the desktop this screen shows has the pointer there too (its compositor has taken
        // the moves), in the window its X server stacks on top there: the compositor gives the pointer to
        // what it shows, which may still be a window's former place or stacking (the same place as the
        // last click's reads as there before the moves are taken).
        if (shown_)
            WaitUntil([&] { return shown_->Pointer() == std::pair{x, y} && shown_->PointerIsInTheTopWindow(); });
        if (rests)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_flush(c_);
    }
    // The desktop whose screen this one shows in a window at its top left corner (a nested compositor's).
    void Shows(const AScreen& desktop) { shown_ = &desktop; }
    // Where the pointer stands on the screen.
    std::pair<int, int> Pointer() const
    {
        auto* reply = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr);
        const std::pair<int, int> at = reply ? std::pair<int, int>(reply->root_x, reply->root_y) : std::pair{-1, -1};
        std::free(reply);
        return at;
    }
    // Whether the pointer is in the child of the root that stands on top where the pointer is.
    bool PointerIsInTheTopWindow() const
    {
        auto* pointer = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr);
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
        xcb_window_t top = XCB_WINDOW_NONE;
        if (pointer && tree) {
            // The children from the bottom of the stack up.
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && top == XCB_WINDOW_NONE; --i) {
                auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr);
                auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, children[i]), nullptr);
                const int x = pointer->root_x, y = pointer->root_y;
                if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && x >= g->x && y >= g->y &&
                    x < g->x + g->width + 2 * g->border_width && y < g->y + g->height + 2 * g->border_width)
                    top = children[i];
                std::free(a);
                std::free(g);
            }
        }
        const bool in = pointer && pointer->child == top;
        std::free(pointer);
        std::free(tree);
        return in;
    }
    // Presses the keys of the symbols in turn and lets them go in the reverse order.
    void Keys(std::initializer_list<uint32_t> symbols) const { XPressKeys(c_, root_, symbols); }
    void Type(const std::string& text) const { XTypeText(c_, root_, text); }
    bool CanType() const
    {
        auto* reply = xcb_test_get_version_reply(c_, xcb_test_get_version(c_, 2, 1), nullptr);
        const bool has = reply != nullptr;
        std::free(reply);
        return has;
    }

    xcb_window_t Root() const { return root_; }

private:
    xcb_connection_t* c_;
    int shadow_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    bool ok_ = false;
    const AScreen* shown_ = nullptr;
};

// The windows the X server tells were put into another window since this was made, on a connection of its own:
// the program holds a window from the manager inside a window of its own (x11/hold.h), which a test sees as a
// window put into another of the same client's (the server gives each client's ids a base of their own).
class AReparentings {
public:
    explicit AReparentings(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }
    ~AReparentings() { xcb_disconnect(c_); }
    AReparentings(const AReparentings&) = delete;
    AReparentings& operator=(const AReparentings&) = delete;

    // The top-level windows put into another window of their own client's, so far.
    std::vector<xcb_window_t> IntoTheirClientsOwn()
    {
        const uint32_t base = ~xcb_get_setup(c_)->resource_id_mask;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            if ((event->response_type & 0x7f) == XCB_REPARENT_NOTIFY) {
                const auto* notice = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
                if (notice->event == root_ && notice->parent != root_ &&
                    (notice->window & base) == (notice->parent & base))
                    held_.push_back(notice->window);
            }
            std::free(event);
        }
        return held_;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::vector<xcb_window_t> held_;
};

// A manager that has named itself is up once it has announced what it found on the screen (before that it
// places the windows it finds as it likes): its work area, or its list of windows where it keeps no work
// area while no window is there (kwin lists one, and announces it only once a window comes), of those of
// the two it lists as supported; at once where it lists neither (a compositor's X window manager may keep
// both to itself).
bool DesktopAnnounced(const AScreen& screen)
{
    bool listsAny = false;
    for (const auto& [name, type] :
         {std::pair{"_NET_WORKAREA", XCB_ATOM_CARDINAL}, std::pair{"_NET_CLIENT_LIST", XCB_ATOM_WINDOW}}) {
        if (!screen.ManagerSupports(name))
            continue;
        listsAny = true;
        if (screen.Has(screen.Root(), name, type))
            return true;
    }
    return !listsAny;
}

constexpr uint32_t kAlt = 0xffe9;
constexpr uint32_t kKeyF = 0x66;
constexpr uint32_t kKeyI = 0x69;
constexpr uint32_t kKeyO = 0x6f;
constexpr uint32_t kKeyC = 0x63;
constexpr uint32_t kKeyR = 0x72;
constexpr uint32_t kKeyS = 0x73;
constexpr uint32_t kKeyT = 0x74;
constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kLeft = 0xff51;

// The session's key, for this test's connection and the program's (none where its X server asks for none).
void UseTheSessionsKey(const ADesktopSession& session)
{
    if (session.Authority().empty())
        unsetenv("XAUTHORITY");
    else
        setenv("XAUTHORITY", session.Authority().c_str(), 1);
}

// What the program is started with in a session: the session's display and fresh settings of its own.
std::map<std::string, std::string> ProgramVariables(const ADesktopSession& session)
{
    const std::string folder = session.Folder();
    return {
        {"DISPLAY", session.Display()},
        {"QT_QPA_PLATFORM", "xcb"},
        {"GLIMMERPRESS_REGISTRY", folder + "/registry"},
        {"GLIMMERPRESS_RUNTIME_DIR", folder + "/run"},
        {"XDG_RUNTIME_DIR", folder},
        {"GLIMMERPRESS_DRIVES",
         "B=" + fs::path(GP_GLIMMERPRESS).parent_path().string() + ";P=" + fixture::Photos() + ";Z="},
    };
}

// What one of the program's windows is, by its title: the bar, a picture, or another window (a dialog); a
// window that no manager frames is a menu or another popup.
enum class AWindowKind { kPopup, kBar, kPicture, kOther };

AWindowKind KindOf(const AScreen& screen, const AScreen::AWindow& found)
{
    if (found.overrideRedirect)
        return AWindowKind::kPopup;
    const std::string title = screen.TextOf(found.id, "_NET_WM_NAME");
    if (title.rfind("Vorenta Glimmerpress", 0) == 0)
        return AWindowKind::kBar;
    return title.find(".jpg") != std::string::npos ? AWindowKind::kPicture : AWindowKind::kOther;
}

// The program's windows by kind: the bar, the pictures, its other windows (dialogs) and its menus.
struct AWindowsByKind {
    std::optional<xcb_window_t> bar;
    std::vector<xcb_window_t> pictures, others, popups;
    bool operator==(const AWindowsByKind&) const = default;
};

AWindowsByKind ReadWindowsByKind(const AScreen& screen, pid_t program)
{
    AWindowsByKind w;
    for (const AScreen::AWindow& found : screen.WindowsOf(program)) {
        switch (KindOf(screen, found)) {
        case AWindowKind::kPopup: w.popups.push_back(found.id); break;
        case AWindowKind::kBar: w.bar = found.id; break;
        case AWindowKind::kPicture: w.pictures.push_back(found.id); break;
        case AWindowKind::kOther: w.others.push_back(found.id); break;
        }
    }
    return w;
}

// The program's bar and pictures as they stand: their windows, their frames, and the bar's strip.
struct AProgramWindows {
    std::optional<xcb_window_t> bar;
    ARect barFrame;
    std::vector<uint32_t> strut;
    std::vector<xcb_window_t> pictures;
    std::vector<ARect> pictureFrames;
    bool operator==(const AProgramWindows&) const = default;
};

AProgramWindows ReadProgramWindows(const AScreen& screen, pid_t program)
{
    AProgramWindows w;
    for (const AScreen::AWindow& found : screen.WindowsOf(program)) {
        const AWindowKind kind = KindOf(screen, found);
        if (kind == AWindowKind::kBar) {
            w.bar = found.id;
            w.barFrame = screen.Frame(found.id).value_or(ARect{});
            w.strut = screen.Values(found.id, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);
        } else if (kind == AWindowKind::kPicture) {
            w.pictures.push_back(found.id);
            w.pictureFrames.push_back(screen.Frame(found.id).value_or(ARect{}));
        }
    }
    return w;
}

// Reads the windows until they hold the condition and have kept still for a second: on a busy machine a
// program or a manager may still move them a while after they first stand right.
template <class Windows>
Windows Settled(const std::function<Windows()>& read, const std::function<bool(const Windows&)>& ready)
{
    Windows last = read();
    auto still = std::chrono::steady_clock::now();
    WaitUntil(
        [&] {
            Windows now = read();
            if (!(now == last)) {
                last = std::move(now);
                still = std::chrono::steady_clock::now();
            }
            return ready(last) && std::chrono::steady_clock::now() - still > std::chrono::seconds(1);
        },
        90000);
    return last;
}

struct ARow {
    const char* name;
    ADesktopRecipe desktop;
    int width = 1920, height = 1080;
    // Qt's scaling at 2, set as a desktop sets it for its programs: KDE by Qt's variable, GNOME on X by the
    // screen's resolution for its fonts (Xft.dpi).
    enum AScaling { kNone, kVariable, kFontResolution } scaling = kNone;
    int Scale() const { return scaling == kNone ? 1 : 2; }
    // The desktop's own panel along the top, which the bar stands below, and how far its manager's frame
    // windows reach past the frames it draws.
    int panel = 0;
    int shadow = 0;
    // The manager maximises a window a program or a pager asks it to (a tiling manager lists no such state).
    bool maximises = true;
};

void PrintTo(const ARow& row, std::ostream* out)
{
    *out << row.name;
}

const ARow kRows[] = {
    {"openbox", {ADesktopRecipe::kOnXvfb, {"openbox", "--sm-disable"}, {"openbox"}, "openbox"}},
    {"xfwm4", {ADesktopRecipe::kOnXvfb, {"xfwm4", "--compositor=off"}, {"xfwm4", "dbus-run-session"}, "xfwm4"}},
    {"mutter_x11",
     {ADesktopRecipe::kOnXvfb, {"mutter", "--x11", "--replace", "--sm-disable"}, {"mutter", "dbus-run-session"},
      "mutter"}},
    {"mutter_wayland",
     {ADesktopRecipe::kSessionCommand,
      {"mutter", "--wayland", "--headless", "--virtual-monitor", "{width}x{height}", "--wayland-display",
       "{name}", "--", "{session}"},
      {"mutter", "Xwayland", "dbus-run-session"},
      "mutter, xwayland"}},
    {"kwin_x11", {ADesktopRecipe::kOnXvfb, {"kwin_x11", "--replace"}, {"kwin_x11", "dbus-run-session"}, "kwin-x11"}},
    // A copy of the compositor: the installed one carries file capabilities that a container may refuse.
    {"kwin_wayland",
     {ADesktopRecipe::kSessionCommand,
      {"{copy}", "--virtual", "--xwayland", "--width", "{width}", "--height", "{height}", "--socket",
       "{name}", "--exit-with-session", "{session}"},
      {"kwin_wayland", "Xwayland", "dbus-run-session"},
      "kwin-wayland, xwayland",
      true}},
    {"openbox_scaled", {ADesktopRecipe::kOnXvfb, {"openbox", "--sm-disable"}, {"openbox"}, "openbox"}, 3840, 2160,
     ARow::kVariable},
    {"openbox_xft_dpi", {ADesktopRecipe::kOnXvfb, {"openbox", "--sm-disable"}, {"openbox"}, "openbox"}, 3840, 2160,
     ARow::kFontResolution},
    // Its panel is 32 high, and its frames cast a shadow of 32.
    {"weston",
     {ADesktopRecipe::kNestedOnXvfb,
      {"weston", "--config={config}", "--backend=x11-backend.so", "--use-pixman", "--width={width}",
       "--height={height}", "--socket={name}", "--xwayland"},
      {"weston", "Xwayland", "dbus-run-session"},
      "weston, xwayland",
      false,
      "[core]\nxwayland=true\n[autolaunch]\npath={session}\n"},
     1920,
     1080,
     ARow::kNone,
     32,
     32},
    // A tiling manager: the bar in its dock area at the top, the pictures side by side below it. Settings of
    // its own, as a user's: Debian's take Alt and letters for the manager, and start a bar of its own.
    {"i3",
     {ADesktopRecipe::kOnXvfb,
      {"i3", "-c", "{config}"},
      {"i3"},
      "i3-wm",
      false,
      "# i3 config file (v4)\nfont pango:monospace 8\n"},
     1920,
     1080,
     ARow::kNone,
     0,
     0,
     false},
};

// weston's own frame around a picture: a border of 6 and the close button at the title bar's right end,
// the maximise button 4 to its left, each 26 wide and 17 high.
constexpr int kWestonBorder = 6;
constexpr int kWestonButton = 26;
constexpr int kWestonButtonGap = 4;
constexpr uint32_t kKeyH = 0x68;

// Opens the file menu (openTheFirstMenu) and walks `menus` menus to the left of it, one at a time: each key
// is taken once the menu before it is open. To the left from the first menu, round to the menus' end (the
// right arrow would open a highlighted item's submenu).
template <class ASettled, class AOpenMenu>
auto OpenTheMenuLeftOfTheFirst(int menus, const AScreen& user, ASettled settled, AOpenMenu openTheFirstMenu)
{
    auto shown = openTheFirstMenu();
    for (int menu = 0; menu < menus && shown.popups.size() == 1; ++menu) {
        user.Keys({kLeft});
        const xcb_window_t before = shown.popups[0];
        shown = settled([before](const auto& w) { return w.popups.size() == 1 && w.popups[0] != before; });
    }
    return shown;
}

// Under weston: its frame's maximise button, which changes no window state, alone and mixed with a maximise
// through the state (each fills the picture below the bar; the next gives its former size back), and the
// Window menu's tiling side by side. The row's own helpers come in: settled waits for the program's windows
// to keep still, openTheFirstMenu clicks the bar and opens its file menu.
template <class ASettled, class AOpenMenu>
void WestonSteps(const ARow& row, const AScreen& screen, const AScreen& user, const ARect& bar,
                 const std::vector<xcb_window_t>& pictures, ASettled settled, AOpenMenu openTheFirstMenu)
{
    auto frameOf = [&](xcb_window_t w) { return screen.Frame(w).value_or(ARect{}); };
    // weston takes a click where it shows a frame, which a busy machine's XWayland may show a while after
    // the X server has the window's new bounds, and a request of the program's may still be on its way to
    // weston: a click goes where the frame stands once the frame and weston's word on the window's state
    // have kept still for a second.
    auto stillFrameOf = [&](xcb_window_t w) {
        using AFrameAndState = std::pair<ARect, std::vector<uint32_t>>;
        return Settled<AFrameAndState>(
                   [&] { return AFrameAndState{frameOf(w), screen.Values(w, "_NET_WM_STATE", XCB_ATOM_ATOM)}; },
                   [](const AFrameAndState&) { return true; })
            .first;
    };
    // The pictures may stand one over the other: the one a click on the first one's title bar brings to the
    // front (weston makes it the active window) is the one whose buttons the user then sees.
    const ARect first = stillFrameOf(pictures[0]);
    user.Click(first.left + first.width / 3, first.top + kWestonBorder + 8);
    auto active = [&] { return screen.Active(); };
    ASSERT_TRUE(WaitUntil([&] { return std::count(pictures.begin(), pictures.end(), active()) > 0; }))
        << "a click on a picture's title bar made it active";
    const xcb_window_t picture = active();
    auto expectInsideBelowTheBar = [&](xcb_window_t w, const std::string& what) {
        const ARect f = frameOf(w);
        EXPECT_GE(f.top, bar.bottom()) << what << " " << Text(f) << ", bar " << Text(bar);
        EXPECT_GE(f.left, 0) << what << " " << Text(f);
        EXPECT_LE(f.bottom(), row.height) << what << " " << Text(f);
        EXPECT_LE(f.right(), row.width) << what << " " << Text(f);
    };
    const ARect before = frameOf(picture);
    // Grown, and once weston has put it at the top, filled below the bar by the program.
    auto grown = [&](const auto&) {
        const ARect f = frameOf(picture);
        return f.width > before.width && f.height > before.height && f.top >= bar.bottom() &&
               f.bottom() <= row.height;
    };
    auto back = [&](const auto&) {
        const ARect f = frameOf(picture);
        return f.width == before.width && f.height == before.height;
    };
    auto expectFilled = [&](const char* what) {
        expectInsideBelowTheBar(picture, what);
        EXPECT_GT(frameOf(picture).height, row.height / 2) << what;
    };
    auto expectBack = [&](const char* what) {
        const ARect f = frameOf(picture);
        EXPECT_EQ(f.width, before.width) << what << " " << Text(f) << ", before " << Text(before);
        EXPECT_EQ(f.height, before.height) << what << " " << Text(f) << ", before " << Text(before);
    };
    // Where weston draws the button on the frame as it stands.
    auto pressTheButton = [&] {
        const ARect f = stillFrameOf(picture);
        user.Click(f.right() - kWestonBorder - kWestonButton - kWestonButtonGap - kWestonButton / 2,
                   f.top + kWestonBorder + 8);
    };
    const xcb_atom_t vertically = screen.Atom("_NET_WM_STATE_MAXIMIZED_VERT");
    const xcb_atom_t horizontally = screen.Atom("_NET_WM_STATE_MAXIMIZED_HORZ");

    pressTheButton();
    settled(grown);
    expectFilled("maximised by weston's button");
    pressTheButton();
    settled(back);
    expectBack("weston's button again");

    screen.AskTheManager(picture, "_NET_WM_STATE", {1, vertically, horizontally, 2});
    settled(grown);
    expectFilled("maximised through the state");
    pressTheButton();
    settled(back);
    expectBack("weston's button after a maximise through the state");

    // A pager takes the maximised state away: weston holds the filled picture normal and acts on nothing.
    pressTheButton();
    settled(grown);
    expectFilled("maximised by weston's button, to be taken back by a pager");
    screen.AskTheManager(picture, "_NET_WM_STATE", {0, vertically, horizontally, 2});
    settled(back);
    expectBack("the maximised state removed after weston's button");

    pressTheButton();
    settled(grown);
    expectFilled("maximised by weston's button once more");
    screen.AskTheManager(picture, "_NET_WM_STATE", {2, vertically, horizontally, 2});
    settled(back);
    expectBack("the state toggled after weston's button");

    // ウィンドウ, three menus left of the first; its item 左右に並べて表示 by H. The bar is clicked once the
    // pictures' frames and states have kept still for a second: weston may put a picture it gave its size
    // back where it stood a while later (its frame left at the top meanwhile), and a click on the bar before
    // then left the keys with the picture.
    for (xcb_window_t p : pictures)
        stillFrameOf(p);
    OpenTheMenuLeftOfTheFirst(3, user, settled, openTheFirstMenu);
    user.Keys({kKeyH});
    settled([&](const auto& w) {
        return w.popups.empty() && std::all_of(pictures.begin(), pictures.end(), [&](xcb_window_t p) {
                   return frameOf(p).height > row.height / 2;
               });
    });
    for (xcb_window_t p : pictures) {
        expectInsideBelowTheBar(p, "tiled picture");
        EXPECT_LE(frameOf(p).width, row.width / 2) << "tiled side by side " << Text(frameOf(p));
    }
}

// The session's display, once the test's connections to it and the program take the session's key.
std::string DisplayWithTheSessionsKey(const ADesktopSession& session)
{
    UseTheSessionsKey(session);
    return session.Display();
}

// A row's desktop, started for a test: the session, its screen as the test sees it and the user's mouse and
// keyboard, once the manager has taken the screen and announced its desktop (skipped where the desktop's
// packages are missing).
class ADesktopRowTest : public ::testing::TestWithParam<ARow> {
protected:
    ADesktopRowTest()
        : session(GetParam().desktop, GetParam().width, GetParam().height),
          screen(session.skip.empty() ? DisplayWithTheSessionsKey(session) : std::string(), GetParam().shadow),
          user(session.skip.empty() ? session.InputDisplay() : std::string())
    {
    }

    void SetUp() override
    {
        if (!session.skip.empty())
            GTEST_SKIP() << session.skip;
        ASSERT_TRUE(screen.Ok() && user.Ok()) << session.Output();
        if (session.InputDisplay() != session.Display())
            user.Shows(screen);
        ASSERT_TRUE(WaitUntil(
            [&] { return !screen.Values(screen.Root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty(); }))
            << "the window manager took the screen\n"
            << session.Output();
        ASSERT_TRUE(WaitUntil([&] { return DesktopAnnounced(screen); })) << "the manager announced its desktop\n"
                                                                       << session.Output();
        ASSERT_TRUE(user.CanType()) << "the X server's test extension";
    }

    // What the program is started with on the row's desktop: the session's display, fresh settings, and the
    // row's scaling as the desktop sets it.
    std::map<std::string, std::string> Variables() const
    {
        std::map<std::string, std::string> variables = ProgramVariables(session);
        if (GetParam().scaling == ARow::kVariable)
            variables["QT_SCALE_FACTOR"] = "2";
        if (GetParam().scaling == ARow::kFontResolution)
            screen.SetResources("Xft.dpi:\t192\n");
        return variables;
    }

    ADesktopSession session;
    AScreen screen;
    // The user's mouse and keyboard.
    AScreen user;
};

struct Desktops : ADesktopRowTest {};

TEST_P(Desktops, TheBarStandsAtTheTopAndTheProgramsWindowsOpenBelowIt)
{
    const ARow& row = GetParam();

    // The program, started as a user starts it, with fresh settings and two photographs.
    const std::string photos = fixture::Photos();
    AReparentings reparentings(session.Display());
    testproc::Child program({GP_GLIMMERPRESS, photos + "/boats.jpg", photos + "/cups.jpg"}, Variables());
    ASSERT_GT(program.pid, 0);

    // The bar, the pictures and any other window of the program, once they have kept still.
    struct AWindows {
        std::optional<xcb_window_t> bar;
        std::vector<xcb_window_t> pictures, others, popups;
        std::vector<ARect> frames;
        // Windows the manager has not placed yet: a manager with a shadow (weston) holds a window's frame
        // window at the screen's corner until it places the window, after the window's first drawing.
        int unplaced = 0;
        bool operator==(const AWindows&) const = default;
    };
    auto read = [&] {
        AWindows w;
        for (const AScreen::AWindow& found : screen.WindowsOf(program.pid)) {
            switch (KindOf(screen, found)) {
            case AWindowKind::kPopup: w.popups.push_back(found.id); break;
            case AWindowKind::kBar: w.bar = found.id; break;
            case AWindowKind::kPicture: w.pictures.push_back(found.id); break;
            case AWindowKind::kOther: w.others.push_back(found.id); break;
            }
            if (found.overrideRedirect)
                continue;
            w.frames.push_back(screen.Frame(found.id).value_or(ARect{}));
            const bool atTheCorner = w.frames.back().left == row.shadow && w.frames.back().top == row.shadow;
            if (row.shadow > 0 && atTheCorner && w.bar != found.id)
                ++w.unplaced;
        }
        return w;
    };
    auto settled = [&](const std::function<bool(const AWindows&)>& ready) {
        AStillness<AWindows> windows;
        const bool ok = WaitUntil([&] {
            const bool still = windows.Take(read());
            return still && windows.Last().unplaced == 0 && ready(windows.Last());
        });
        const AWindows& last = windows.Last();
        std::string frames;
        for (const ARect& f : last.frames)
            frames += " " + Text(f);
        EXPECT_TRUE(ok) << "the program's windows came up and kept still: " << last.pictures.size() << " pictures, "
                        << last.others.size() << " others, " << last.popups.size() << " popups," << frames;
        return last;
    };
    // Up once the bar holds its strip and both pictures stand below it: a busy program may take a while
    // between the moves that bring its windows there.
    const AWindows started = settled([&](const AWindows& w) {
        if (!w.bar || w.pictures.size() != 2 ||
            screen.Values(*w.bar, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL).empty())
            return false;
        const int below = screen.Frame(*w.bar).value_or(ARect{}).bottom();
        return std::all_of(w.pictures.begin(), w.pictures.end(),
                           [&](xcb_window_t p) { return screen.Frame(p).value_or(ARect{}).top >= below; });
    });
    auto titles = [&] {
        std::string all;
        for (const AScreen::AWindow& found : screen.WindowsOf(program.pid))
            all += "\n" + screen.TextOf(found.id, "_NET_WM_NAME") + " " +
                   Text(screen.Frame(found.id).value_or(ARect{}));
        return all;
    };
    ASSERT_TRUE(started.bar) << session.Output();
    ASSERT_EQ(started.pictures.size(), 2u) << titles();
    const xcb_window_t bar = *started.bar;

    // The bar's frame at the top, inside the screen's width, and its strip reserved down to its bottom.
    const ARect frame = screen.Frame(bar).value_or(ARect{});
    EXPECT_EQ(frame.top, row.panel) << "bar " << Text(frame);
    EXPECT_GE(frame.left, 0) << "bar " << Text(frame);
    EXPECT_LE(frame.right(), row.width) << "bar " << Text(frame);
    EXPECT_GE(frame.width, row.width * 9 / 10) << "the bar spans the screen " << Text(frame);
    const std::vector<uint32_t> strut = screen.Values(bar, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);
    ASSERT_EQ(strut.size(), 12u) << "the bar reserves its strip";
    EXPECT_GE(int(strut[2]), frame.bottom()) << "the strip covers the bar " << Text(frame);
    EXPECT_LE(int(strut[8]), frame.left);
    EXPECT_GE(int(strut[9]), frame.right() - 1);

    // Both pictures below it, inside the screen.
    auto expectBelowTheBar = [&](xcb_window_t w, const char* what) {
        const ARect f = screen.Frame(w).value_or(ARect{});
        EXPECT_GE(f.top, frame.bottom()) << what << " " << Text(f) << ", bar " << Text(frame);
        EXPECT_LE(f.bottom(), row.height) << what << " " << Text(f);
    };
    for (xcb_window_t picture : started.pictures)
        expectBelowTheBar(picture, "picture");
    // Each laid out and painted for the size its window has, to its bottom and right edges (its scroll bars
    // there), whatever size the program asked of the manager (a tiling one keeps its own). Read where the
    // X server holds the windows' contents itself.
    if (row.desktop.kind == ADesktopRecipe::kOnXvfb) {
        for (xcb_window_t picture : started.pictures) {
            std::vector<ARect> others;
            for (xcb_window_t other : started.pictures)
                if (other != picture)
                    others.push_back(screen.Frame(other).value_or(ARect{}));
            auto painted = [&] { return screen.PaintedEdges(picture, others).value_or(1); };
            EXPECT_TRUE(WaitUntil([&] { return painted() > 0.9; }))
                << "picture " << Text(screen.Client(picture).value_or(ARect{})) << " painted to its edges: "
                << painted() << " of its bottom row and right column";
        }
    }
    // The highest right under it, from the desktop's first start on: the program opens its first picture
    // there (a frame a title bar lower is the manager's push of a window whose frame it had not announced).
    std::vector<int> tops;
    for (xcb_window_t picture : started.pictures)
        tops.push_back(screen.Frame(picture).value_or(ARect{}).top);
    // (Scaled, the bar may end inside a pixel of the program's, and the picture on the next whole one.)
    EXPECT_LT(*std::min_element(tops.begin(), tops.end()) - frame.bottom(), row.Scale())
        << "the first picture's frame flush under the bar " << Text(frame) << "; " << titles();

    // The user clicks the bar (its menu row, right of the menus) and opens its first menu by Alt and F.
    const ARect inside = screen.Client(bar).value_or(ARect{});
    auto openTheFirstMenu = [&] {
        // Keys the user types after the click come after it: a manager may hold the click back a while
        // (to focus and raise the window first) and let the keys through meanwhile. The bar's time of the
        // user's last action may change before the click reaches it (as the program asks for the keys), so
        // where the manager answers requests, the keys wait until it has answered one sent after the click.
        const std::optional<uint32_t> before = screen.UserTime(bar);
        user.Click(inside.left + inside.width * 3 / 4, inside.top + 4);
        if (screen.ManagerSupports("_NET_REQUEST_FRAME_EXTENTS")) {
            user.Pointer();
            EXPECT_TRUE(screen.AwaitTheManager()) << "the manager answered a request sent after the click";
        }
        EXPECT_TRUE(WaitUntil([&] { return screen.Focus() == bar && (!before || screen.UserTime(bar) != before); }))
            << "the click reached the bar and gave it the keys; they go to \""
            << screen.TextOf(screen.Focus(), "_NET_WM_NAME") << "\"";
        user.Keys({kAlt, kKeyF});
        return settled([](const AWindows& w) { return !w.popups.empty(); });
    };
    // Right after a dialog the bar opened has closed, Alt+F opens the file menu, wherever the program or
    // the manager put the keys (the program's commands give them to the front picture as they end).
    auto expectTheFileMenuByAltF = [&](const char* after) {
        auto ours = [&](xcb_window_t focus) {
            const std::vector<AScreen::AWindow> windows = screen.WindowsOf(program.pid);
            return std::any_of(windows.begin(), windows.end(),
                               [&](const AScreen::AWindow& w) { return w.id == focus; });
        };
        AStillness<xcb_window_t> focus(XCB_WINDOW_NONE);
        EXPECT_TRUE(WaitUntil([&] { return focus.Take(screen.Focus()) && ours(focus.Last()); }))
            << "the keys stayed with the program after " << after;
        user.Keys({kAlt, kKeyF});
        const AWindows opened = settled([](const AWindows& w) { return !w.popups.empty(); });
        EXPECT_FALSE(opened.popups.empty()) << "Alt+F opened no menu after " << after << "; the keys go to \""
                                            << screen.TextOf(screen.Focus(), "_NET_WM_NAME") << "\"";
        user.Keys({kEscape});
        settled([](const AWindows& w) { return w.popups.empty(); });
    };
    // The command that ran a dialog of the front picture's ends by giving that picture the keys: the
    // server's focus is there and stays (the bar the dialog was opened from does not take it back). weston's
    // window manager takes no program's request for the keys: there the server's focus stays where weston
    // puts it. (After a dialog of no window's, as 情報 is, xfwm4 gives the keys back to the bar.)
    auto expectTheKeysInAPicture = [&](const char* after) {
        if (std::string(row.name) == "weston")
            return;
        auto since = std::chrono::steady_clock::now();
        EXPECT_TRUE(WaitUntil([&] {
            if (std::count(started.pictures.begin(), started.pictures.end(), screen.Focus()) == 0)
                since = std::chrono::steady_clock::now();
            return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(300);
        })) << "the keys went to \"" << screen.TextOf(screen.Focus(), "_NET_WM_NAME") << "\" after " << after;
    };
    const AWindows menu = openTheFirstMenu();
    ASSERT_FALSE(menu.popups.empty()) << "Alt+F opened no menu; the keys go to \""
                                      << screen.TextOf(screen.Focus(), "_NET_WM_NAME") << "\"";
    const ARect opened = screen.Client(menu.popups[0]).value_or(ARect{});
    // Right under its title, the bar's first: at the bar's left, below the menu row.
    EXPECT_GT(opened.top, inside.top) << "menu " << Text(opened) << ", bar " << Text(inside);
    EXPECT_LE(opened.top, inside.top + inside.height / 2) << "menu " << Text(opened) << ", bar " << Text(inside);
    EXPECT_LE(std::abs(opened.left - inside.left), 8 * row.Scale())
        << "menu " << Text(opened) << ", bar " << Text(inside);

    // Its item 情報 opens a dialog of the bar's, below it.
    user.Keys({kKeyI});
    const AWindows dialog = settled([](const AWindows& w) { return !w.others.empty() && w.popups.empty(); });
    ASSERT_FALSE(dialog.others.empty()) << "the menu's item opened no dialog";
    expectBelowTheBar(dialog.others[0], "dialog");

    // A dialog the program makes before it shows it, and raises on its way: 効果, 色合い, RGB.
    user.Keys({kEscape});
    settled([](const AWindows& w) { return w.others.empty(); });
    expectTheFileMenuByAltF("情報");
    // A manager that keeps panels' strips and announces no frames (i3) places every window itself, and a
    // dialog where it asks to stand.
    const bool placesEveryWindow = !screen.ManagerSupports("_NET_FRAME_EXTENTS") &&
                                   !screen.ManagerSupports("_NET_REQUEST_FRAME_EXTENTS") &&
                                   screen.ManagerSupports("_NET_WM_STRUT_PARTIAL");
    if (placesEveryWindow) {
        // 開く, the toolkit's own dialog, which the toolkit centres over the bar that opened it.
        openTheFirstMenu();
        user.Keys({kKeyO});
        const AWindows open = settled([](const AWindows& w) { return !w.others.empty() && w.popups.empty(); });
        ASSERT_FALSE(open.others.empty()) << "the file menu's 開く opened no dialog";
        expectBelowTheBar(open.others[0], "open dialog");
        user.Keys({kEscape});
        settled([](const AWindows& w) { return w.others.empty(); });
    }
    // ヘルプ, 環境, ウィンドウ, マッチング, 効果.
    OpenTheMenuLeftOfTheFirst(5, user, settled, openTheFirstMenu);
    user.Keys({kKeyC});
    settled([](const AWindows& w) { return w.popups.size() == 2; });
    user.Keys({kKeyR});
    const AWindows colours = settled([](const AWindows& w) { return !w.others.empty() && w.popups.empty(); });
    ASSERT_FALSE(colours.others.empty()) << "効果, 色合い, RGB opened no dialog";
    expectBelowTheBar(colours.others[0], "RGB dialog");
    user.Keys({kEscape});
    settled([](const AWindows& w) { return w.others.empty(); });
    expectTheKeysInAPicture("the RGB dialog");
    expectTheFileMenuByAltF("the RGB dialog");

    // 変更's サイズ and カラーモード, closed by Escape as soon as they are up: the command gives the front
    // picture the keys, and the first Alt+F opens the file menu.
    const struct {
        const char* name;
        uint32_t key;
    } changes[] = {{"サイズ", kKeyS}, {"カラーモード", kKeyC}};
    for (int round = 0; round < 2; ++round)
        for (const auto& change : changes) {
            user.Keys({kAlt, kKeyT});
            settled([](const AWindows& w) { return w.popups.size() == 1; });
            user.Keys({change.key});
            const AWindows up = settled([](const AWindows& w) { return !w.others.empty() && w.popups.empty(); });
            ASSERT_FALSE(up.others.empty()) << "変更, " << change.name << " opened no dialog";
            user.Keys({kEscape});
            settled([](const AWindows& w) { return w.others.empty(); });
            expectTheKeysInAPicture(change.name);
            expectTheFileMenuByAltF(change.name);
        }

    // A picture maximised by the manager, as its frame's button asks.
    if (row.maximises) {
        const xcb_window_t picture = started.pictures[0];
        const std::vector<uint32_t> maximise{1, screen.Atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                                             screen.Atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2};
        const ARect before = screen.Frame(picture).value_or(ARect{});
        screen.AskTheManager(picture, "_NET_WM_STATE", maximise);
        // Waited for below the bar: a manager may show it over the bar before the program has answered.
        settled([&](const AWindows&) {
            const ARect f = screen.Frame(picture).value_or(ARect{});
            return f.width > before.width && f.height > before.height && f.top >= frame.bottom() &&
                   f.bottom() <= row.height;
        });
        expectBelowTheBar(picture, "maximised picture");
        EXPECT_GT(screen.Frame(picture).value_or(ARect{}).height, row.height / 2) << "maximised";

        // The button again: the picture has its former size back.
        const std::vector<uint32_t> toggle{2, maximise[1], maximise[2], 2};
        screen.AskTheManager(picture, "_NET_WM_STATE", toggle);
        settled([&](const AWindows&) {
            const ARect f = screen.Frame(picture).value_or(ARect{});
            return f.width == before.width && f.height == before.height;
        });
        const ARect restored = screen.Frame(picture).value_or(ARect{});
        EXPECT_EQ(restored.width, before.width) << "restored " << Text(restored) << ", before " << Text(before);
        EXPECT_EQ(restored.height, before.height) << "restored " << Text(restored) << ", before " << Text(before);
    }

    if (std::string(row.name) == "weston")
        WestonSteps(row, screen, user, frame, started.pictures, settled, openTheFirstMenu);

    // Such a manager places every window itself as it maps it, and frames it with no wait: the program held
    // none of its windows from it, at the start or since.
    if (placesEveryWindow) {
        EXPECT_TRUE(reparentings.IntoTheirClientsOwn().empty())
            << reparentings.IntoTheirClientsOwn().size() << " of the program's windows held from the manager";
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, Desktops, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ARow>& row) { return std::string(row.param.name); });

// The sizes of windows' frames, whatever order the manager stacks them in.
std::vector<std::pair<int, int>> SizesOf(const std::vector<ARect>& frames)
{
    std::vector<std::pair<int, int>> sizes;
    for (const ARect& f : frames)
        sizes.emplace_back(f.width, f.height);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// The program on a desktop whose manager comes after it (a session that starts its programs before its
// manager), or is replaced while the program runs: the desktop of the row named first (none: the X server
// alone), then the manager of the row named second, which takes the screen with the program's windows on it.
struct AOrderRow {
    const char* name;
    const char* first; // nullptr: no manager at first
    const char* then;
    // A third manager that replaces the second half a second after it started, whatever it has done by then,
    // and the name it gives itself.
    const char* next = nullptr;
    const char* nextName = nullptr;
    // The first manager tiles the pictures (i3): the size each had before the change is the one the program
    // opened it with, which the tiles did not keep, and the bar is framed after it as any window is.
    bool tiledFirst = false;
    // The highest picture ends right under the bar, as a start under the manager that comes puts it. Not
    // where a third manager replaces the second before it is done starting (the pictures stand where the
    // two frames shifted them as each took them about its inside where the one before left it), nor from
    // openbox to kwin_x11, which now and then frames the pictures so before the bar has lost its frame.
    bool flush = true;
};

// The outer size a picture opens with, its frame included, where the manager keeps the size asked.
constexpr std::pair<int, int> kOpenedPicture{545, 420};

void PrintTo(const AOrderRow& row, std::ostream* out)
{
    *out << row.name;
}

const AOrderRow kOrderRows[] = {
    {"none_mutter", nullptr, "mutter_x11"},
    {"none_kwin_x11", nullptr, "kwin_x11"},
    {"openbox_mutter", "openbox", "mutter_x11"},
    {"openbox_kwin_x11", "openbox", "kwin_x11", nullptr, nullptr, false, false},
    {"kwin_x11_openbox", "kwin_x11", "openbox"},
    {"xfwm4_mutter", "xfwm4", "mutter_x11"},
    {"openbox_kwin_x11_openbox", "openbox", "kwin_x11", "openbox", "Openbox", false, false},
    {"mutter_x11_openbox_kwin_x11", "mutter_x11", "openbox", "kwin_x11", "KWin", false, false},
    {"i3_openbox", "i3", "openbox", nullptr, nullptr, true},
};

// The desktop of a row of the desktops test; the X server alone for none.
ADesktopRecipe RecipeOf(const char* name)
{
    for (const ARow& row : kRows)
        if (name && std::string(row.name) == name)
            return row.desktop;
    return {ADesktopRecipe::kOnXvfb, {}, {}, ""};
}

// The recipe's manager takes the screen from the one that runs.
ADesktopRecipe Replacing(ADesktopRecipe recipe)
{
    if (std::find(recipe.command.begin(), recipe.command.end(), "--replace") == recipe.command.end())
        recipe.command.insert(recipe.command.begin() + 1, "--replace");
    return recipe;
}

struct DesktopsOrder : ::testing::TestWithParam<AOrderRow> {};

TEST_P(DesktopsOrder, TheBarAndThePicturesTakeTheirPlacesUnderTheManagerThatComes)
{
    const AOrderRow& row = GetParam();
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    const ADesktopRecipe then = Replacing(RecipeOf(row.then));
    for (const std::string& program : then.programs)
        if (AXServer::FindProgram(program.c_str()).empty())
            GTEST_SKIP() << program << " is missing (package " << then.package
                         << "; scripts/install-deps installs it)";
    ADesktopSession session(RecipeOf(row.first), kWidth, kHeight);
    if (!session.skip.empty())
        GTEST_SKIP() << session.skip;
    // The session's own Xvfb asks for no key.
    unsetenv("XAUTHORITY");
    AScreen screen(session.Display());
    ASSERT_TRUE(screen.Ok()) << session.Output();

    // The manager that runs: its check window, where it names itself there.
    auto manager = [&]() -> xcb_window_t {
        const std::vector<uint32_t> check = screen.Values(screen.Root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
        if (check.empty())
            return XCB_WINDOW_NONE;
        const std::vector<uint32_t> itself = screen.Values(check[0], "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
        return itself.size() == 1 && itself[0] == check[0] ? check[0] : xcb_window_t(XCB_WINDOW_NONE);
    };
    auto workAreaTop = [&]() -> std::optional<int> {
        const std::vector<uint32_t> area = screen.Values(screen.Root(), "_NET_WORKAREA", XCB_ATOM_CARDINAL);
        return area.size() >= 4 ? std::optional<int>(int(area[1])) : std::nullopt;
    };
    if (row.first) {
        ASSERT_TRUE(WaitUntil([&] { return manager() != XCB_WINDOW_NONE; }, 60000))
            << "the first window manager took the screen\n"
            << session.Output();
        ASSERT_TRUE(WaitUntil([&] { return DesktopAnnounced(screen); })) << "the first manager announced its desktop\n"
                                                                       << session.Output();
    }

    testproc::Child program({GP_GLIMMERPRESS, fixture::Photos() + "/boats.jpg", fixture::Photos() + "/cups.jpg"},
                            ProgramVariables(session));
    ASSERT_GT(program.pid, 0);

    // The bar and the pictures as they stand, with the work area.
    struct AWindows : AProgramWindows {
        std::optional<int> workAreaTop;
        bool operator==(const AWindows&) const = default;
    };
    auto read = [&] { return AWindows{{ReadProgramWindows(screen, program.pid)}, workAreaTop()}; };
    auto describe = [](const AWindows& w) {
        std::string text = "bar " + Text(w.barFrame) + ", pictures";
        for (const ARect& picture : w.pictureFrames)
            text += " " + Text(picture);
        return text + ", work area's top " + (w.workAreaTop ? std::to_string(*w.workAreaTop) : "none");
    };
    // Waits for the windows to hold the condition and keep still.
    auto settled = [&](const std::function<bool(const AWindows&)>& ready) { return Settled<AWindows>(read, ready); };
    const AWindows started = settled([](const AWindows& w) { return w.bar && w.pictures.size() == 2; });
    ASSERT_TRUE(started.bar && started.pictures.size() == 2) << describe(started) << "\n" << session.Output();
    const auto sizes =
        row.tiledFirst ? std::vector{kOpenedPicture, kOpenedPicture} : SizesOf(started.pictureFrames);

    // The user has the keys in a picture, as a pager gives them (where a manager runs to give them).
    std::optional<xcb_window_t> keys;
    if (row.first) {
        keys = started.pictures.back();
        screen.AskTheManager(*keys, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
        EXPECT_TRUE(WaitUntil([&] { return screen.Focus() == *keys; })) << "the first manager gave a picture the keys";
    }

    // The second manager takes the screen (and a third takes it from the second half a second later).
    const xcb_window_t before = manager();
    ASSERT_TRUE(session.StartManager(then));
    if (row.next) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(session.StartManager(Replacing(RecipeOf(row.next))));
    }
    const bool taken = WaitUntil(
        [&] {
            return manager() != XCB_WINDOW_NONE && manager() != before &&
                   (!row.nextName || screen.TextOf(manager(), "_NET_WM_NAME") == row.nextName);
        },
        60000);
    // Two managers that race for the screen on a loaded machine can both give up, leaving the first one
    // (nothing changed for the program then), or end with the one started earlier holding it (the later one
    // gave up, or was replaced by it): the order the row is for did not come about.
    if (!taken && row.next && manager() == before)
        GTEST_SKIP() << "neither manager that raced for the screen took it from the first\n" << session.Output();
    if (!taken && row.next && manager() != XCB_WINDOW_NONE)
        GTEST_SKIP() << "the manager started last did not end up with the screen; \""
                     << screen.TextOf(manager(), "_NET_WM_NAME") << "\" runs\n"
                     << session.Output();
    ASSERT_TRUE(taken)
        << "the second window manager took the screen; \"" << screen.TextOf(manager(), "_NET_WM_NAME")
        << "\" runs\n"
        << session.Output();

    // The top of the highest picture's frame.
    auto highestTop = [](const AWindows& w) {
        int top = kHeight;
        for (const ARect& p : w.pictureFrames)
            top = std::min(top, p.top);
        return top;
    };
    // The bar's frame at the top, both pictures below it with their sizes, the highest right under it as at
    // a start (rows that hold it to that), and the work area from the bar's bottom down (a manager still
    // starting may keep a picture's former size a while: the program asks again).
    auto placed = [&](const AWindows& w) {
        const bool picturesBelow = std::all_of(w.pictureFrames.begin(), w.pictureFrames.end(), [&](const ARect& p) {
            return p.top >= w.barFrame.bottom() && p.bottom() <= kHeight;
        });
        return w.bar && w.pictures.size() == 2 && w.barFrame.top == 0 && picturesBelow &&
               w.workAreaTop == w.barFrame.bottom() && SizesOf(w.pictureFrames) == sizes &&
               (!row.flush || highestTop(w) == w.barFrame.bottom());
    };
    const AWindows after = settled(placed);
    ASSERT_TRUE(after.bar) << describe(after);
    ASSERT_EQ(after.pictures.size(), 2u) << describe(after);
    EXPECT_EQ(after.barFrame.top, 0) << describe(after);
    EXPECT_GE(after.barFrame.width, kWidth * 9 / 10) << "the bar spans the screen: " << describe(after);
    for (const ARect& picture : after.pictureFrames) {
        EXPECT_GE(picture.top, after.barFrame.bottom()) << "a picture below the bar: " << describe(after);
        EXPECT_LE(picture.bottom(), kHeight) << "a picture inside the screen: " << describe(after);
    }
    EXPECT_EQ(after.workAreaTop, std::optional<int>(after.barFrame.bottom()))
        << "the work area begins at the bar's bottom: " << describe(after);
    EXPECT_EQ(SizesOf(after.pictureFrames), sizes) << "each picture keeps its size: " << describe(after);
    if (row.flush) {
        EXPECT_EQ(highestTop(after), after.barFrame.bottom())
            << "the highest picture right under the bar, as at a start: " << describe(after);
    }
    if (row.tiledFirst) {
        ASSERT_EQ(after.strut.size(), 12u) << describe(after);
        EXPECT_EQ(int(after.strut[2]), after.barFrame.bottom())
            << "the strip is as deep as the bar: " << describe(after);
        EXPECT_TRUE(screen.Has(*after.bar, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL))
            << "the manager announced the bar's frame: " << describe(after);
    }
    if (keys) {
        EXPECT_TRUE(WaitUntil([&] { return screen.Focus() == *keys; }, 10000))
            << "the picture that had the keys has them again; they go to \""
            << screen.TextOf(screen.Focus(), "_NET_WM_NAME") << "\" (0x" << std::hex << screen.Focus() << std::dec
            << ")\n"
            << session.Output();
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, DesktopsOrder, ::testing::ValuesIn(kOrderRows),
                         [](const ::testing::TestParamInfo<AOrderRow>& row) { return std::string(row.param.name); });


// The program under a manager written for this test (scripted_manager.cpp), which does on purpose what
// real managers do now and then, and perhaps another that replaces it: its options for each. The bar ends
// mapped at the top, its strip as deep as the bar, the pictures below it with their sizes, and the window
// that had the keys before a change has them again.
struct AScriptedRow {
    const char* name;
    std::vector<std::string> first;
    // None: no change.
    std::optional<std::vector<std::string>> then;
    // The manager keeps ordinary windows below every strip, the bar's own too: the bar stands one bar's
    // height down, and its strip stays that deep.
    bool pushed = false;
    // What the managers say once they have done what the row is for.
    const char* provoked = nullptr;
    // Once the bar stands at the top, the manager moves it to the screen's middle.
    bool centredLater = false;
    // The highest picture stands right under the bar, as at a start.
    bool flush = false;
};

void PrintTo(const AScriptedRow& row, std::ostream* out)
{
    *out << row.name;
}

const AScriptedRow kScriptedRows[] = {
    // Replaced as the bar needs another type, the going manager swallows the request to map the bar it
    // let go (xfwm4 → mutter).
    {"swallowed_map", {"--name", "Xfwm4", "--swallow-while-going"}, std::vector<std::string>{"--replace", "--dock"},
     false, "swallowed the map"},
    // A dock the manager takes late stands at the screen's middle (kwin's first start on a busy machine).
    {"centred_dock", {"--dock"}, std::nullopt, false, "centred the docks", true},
    // The same after the program ran without a manager.
    {"centred_dock_after_none", {}, std::vector<std::string>{"--dock", "--centre-docks", "--silent"}},
    // A manager that replaces another frames the windows it finds lower down, and tells them nothing: the
    // toolkit, which believes the bar still at the top, is told where it stands before it is placed again.
    {"dropped_without_a_word", {"--name", "First"},
     std::vector<std::string>{"--replace", "--drop", "45", "--silent"}},
    // An ordinary bar pushed below its own strip.
    {"pushed_bar", {"--push-down"}, std::nullopt, true},
    // A manager that replaces another and draws taller title bars writes the windows' extents a while
    // after it framed them (until then they hold the former manager's) ...
    {"extents_written_late", {"--name", "First"},
     std::vector<std::string>{"--replace", "--title", "30", "--extents-after", "1500"}, false,
     "wrote the extents of"},
    // ... or, drawing no frames, takes the windows a while before it names itself, refusing every resize
    // meanwhile ...
    {"named_late", {"--name", "First"},
     std::vector<std::string>{"--replace", "--title", "0", "--announce-after", "1500"}, false, "named itself late"},
    // ... or tells a window asking for a new size first that it keeps the old one ...
    {"resized_late", {"--name", "First"},
     std::vector<std::string>{"--replace", "--title", "30", "--resize-after", "1500"}, false, "configured"},
    // ... or, once done starting, gives the windows back the sizes they had as it took them, over the sizes
    // they asked for its frames meanwhile (kwin after openbox).
    {"reverted_late", {"--name", "First"},
     std::vector<std::string>{"--replace", "--title", "30", "--revert-after", "1000"}, false,
     "back the size it took it with"},
    // A dock centred once the bar stood at the top, kept there over three put-backs (kwin still placing it):
    // the bar is put back again 2, 3 and 4 seconds later.
    {"centred_dock_kept", {"--dock", "--keep-places", "3"}, std::nullopt, false, "a dock,", true},
    // A manager that takes over the bar framed as an ordinary window keeps every window where it took it, and
    // lets the bar go late, a title bar below the top: the bar, let go to be a dock, is moved to the top
    // before it is mapped again.
    {"dock_kept_where_mapped", {"--name", "First"},
     std::vector<std::string>{"--replace", "--dock", "--keep-places", "99", "--let-go-after", "500"}, false,
     "let 0x"},
    // A manager that is replaced while it is busy ends late, and gives the bar back mapped as it ends, after
    // the program let the bar go to be a dock; the coming one keeps every window where it took it: the bar,
    // let go again, is moved to the top before it is mapped.
    {"dock_given_back_mapped", {"--name", "First", "--end-late", "400"},
     std::vector<std::string>{"--replace", "--dock", "--keep-places", "99"}, false, "ended late"},
    // A manager that replaces another frames the bar as an ordinary window before it becomes a dock, and
    // keeps every window where it took it over the requests to move it for a second (still placing them):
    // the pictures right under the bar end right under it.
    {"moves_kept_while_taking", {"--name", "First"},
     std::vector<std::string>{"--replace", "--dock", "--title", "37", "--keep-places-for", "1000"}, false, nullptr,
     false, true},
    // A manager that replaces another puts the keys back on the root a while after it took the windows
    // (mutter still settling on a busy machine): the picture that had them takes them again.
    {"keys_dropped_while_settling", {"--name", "First"},
     std::vector<std::string>{"--replace", "--title", "30", "--drop-keys-after", "1500"}, false, "dropped the keys"},
};

ADesktopRecipe ScriptedManager(std::vector<std::string> options)
{
    options.insert(options.begin(), GP_SCRIPTED_MANAGER);
    return {ADesktopRecipe::kOnXvfb, options, {"Xvfb"}, "xvfb"};
}

struct ScriptedManagers : ::testing::TestWithParam<AScriptedRow> {};

TEST_P(ScriptedManagers, TheBarStaysMappedAtTheTopAndTheKeysComeBack)
{
    const AScriptedRow& row = GetParam();
    constexpr int kWidth = 1280;
    constexpr int kHeight = 1024;
    const ADesktopRecipe first =
        row.first.empty() ? ADesktopRecipe{ADesktopRecipe::kOnXvfb, {}, {}, ""} : ScriptedManager(row.first);
    ADesktopSession session(first, kWidth, kHeight);
    if (!session.skip.empty())
        GTEST_SKIP() << session.skip;
    unsetenv("XAUTHORITY");
    AScreen screen(session.Display());
    ASSERT_TRUE(screen.Ok()) << session.Output();
    auto manager = [&] {
        const std::vector<uint32_t> check = screen.Values(screen.Root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
        return check.empty() ? xcb_window_t(XCB_WINDOW_NONE) : xcb_window_t(check[0]);
    };
    if (!row.first.empty()) {
        ASSERT_TRUE(WaitUntil([&] { return manager() != XCB_WINDOW_NONE; })) << session.Output();
    }

    testproc::Child program({GP_GLIMMERPRESS, fixture::Photos() + "/boats.jpg", fixture::Photos() + "/cups.jpg"},
                            ProgramVariables(session));
    ASSERT_GT(program.pid, 0);

    using AWindows = AProgramWindows;
    auto read = [&] { return ReadProgramWindows(screen, program.pid); };
    auto describe = [](const AWindows& w) {
        std::string text = std::string(w.bar ? "bar " : "no bar mapped, last ") + Text(w.barFrame) + ", strip " +
                           (w.strut.size() > 2 ? std::to_string(w.strut[2]) : "none") + ", pictures";
        for (const ARect& picture : w.pictureFrames)
            text += " " + Text(picture);
        return text;
    };
    auto highestTop = [](const AWindows& w) {
        int top = INT_MAX;
        for (const ARect& p : w.pictureFrames)
            top = std::min(top, p.top);
        return top;
    };
    // Where the bar is to stand, and everything else as it is to be once the managers are done.
    auto placed = [&](const AWindows& w) {
        if (!w.bar || w.pictures.size() != 2 || w.strut.size() != 12)
            return false;
        const int top = row.pushed ? w.barFrame.height : 0;
        return w.barFrame.top == top && int(w.strut[2]) == w.barFrame.height &&
               std::all_of(w.pictureFrames.begin(), w.pictureFrames.end(), [&](const ARect& p) {
                   return row.pushed || p.top >= w.barFrame.bottom();
               }) &&
               (!row.flush || highestTop(w) == w.barFrame.bottom());
    };
    auto settled = [&](const std::function<bool(const AWindows&)>& ready) { return Settled<AWindows>(read, ready); };
    const AWindows started = settled([](const AWindows& w) { return w.bar && w.pictures.size() == 2; });
    ASSERT_TRUE(started.bar && started.pictures.size() == 2) << describe(started) << "\n" << session.Output();

    // The user has the keys in a picture, as a pager gives them.
    const xcb_window_t keys = started.pictures[0];
    if (!row.first.empty()) {
        screen.AskTheManager(keys, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
        ASSERT_TRUE(WaitUntil([&] { return screen.Focus() == keys; })) << "the manager gave the picture the keys";
    }
    const auto sizes = SizesOf(settled(placed).pictureFrames);
    if (row.centredLater) {
        screen.AskTheManager(*started.bar, "GP_CENTRE_DOCKS", {});
        WaitUntil([&] { return session.Output().find(row.provoked) != std::string::npos; });
    }
    if (row.then) {
        const xcb_window_t before = manager();
        ASSERT_TRUE(session.StartManager(ScriptedManager(*row.then)));
        ASSERT_TRUE(WaitUntil([&] { return manager() != before; })) << session.Output();
        if (row.provoked)
            WaitUntil([&] { return session.Output().find(row.provoked) != std::string::npos; });
    }

    const AWindows after = settled(placed);
    ASSERT_TRUE(after.bar) << "the bar is mapped: " << describe(after) << "\n" << session.Output();
    ASSERT_EQ(after.strut.size(), 12u) << describe(after);
    EXPECT_EQ(after.barFrame.top, row.pushed ? after.barFrame.height : 0) << describe(after);
    EXPECT_EQ(int(after.strut[2]), after.barFrame.height) << "the strip is as deep as the bar: " << describe(after);
    ASSERT_EQ(after.pictureFrames.size(), 2u) << describe(after);
    for (const ARect& picture : after.pictureFrames)
        EXPECT_TRUE(row.pushed || picture.top >= after.barFrame.bottom()) << "a picture below the bar: " << describe(after);
    if (row.flush) {
        EXPECT_EQ(highestTop(after), after.barFrame.bottom())
            << "the highest picture right under the bar, as at a start: " << describe(after);
    }
    EXPECT_EQ(SizesOf(after.pictureFrames), sizes) << "each picture keeps its size: " << describe(after);
    if (row.provoked) {
        EXPECT_NE(session.Output().find(row.provoked), std::string::npos) << session.Output();
    }
    if (row.then && !row.first.empty()) {
        EXPECT_TRUE(WaitUntil([&] { return screen.Focus() == keys; }, 10000))
            << "the picture that had the keys has them again; they go to \""
            << screen.TextOf(screen.Focus(), "_NET_WM_NAME") << "\" (0x" << std::hex << screen.Focus() << std::dec
            << ")\n"
            << session.Output();
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, ScriptedManagers, ::testing::ValuesIn(kScriptedRows),
                         [](const ::testing::TestParamInfo<AScriptedRow>& row) { return std::string(row.param.name); });

// A dialog of the bar's command chosen by Alt and letters typed in a picture, cancelled by Escape, gives that
// picture the keys back: the close question of the changed picture and the open dialog, each on a picture of
// its own. The picture is the active window and has the server's focus, and Ctrl+Z undoes its change there
// (undone, it closes without a question). Then a click on the bar gives it the focus.
struct DesktopsKeys : ADesktopRowTest {};

// The manager takes requests for the active window.
bool ActivatesAsAsked(const AScreen& screen)
{
    return WaitUntil([&] { return screen.ManagerSupports("_NET_ACTIVE_WINDOW"); });
}

std::string KeysAt(const AScreen& screen)
{
    return "the keys go to \"" + screen.TextOf(screen.Focus(), "_NET_WM_NAME") + "\", the active window is \"" +
           screen.TextOf(screen.Active(), "_NET_WM_NAME") + "\"";
}

// The window is the active one with the keys, and (where `more` is given) holds it too, and keeps all that a
// while: a manager's own choice as a dialog goes, and a give-back of the program's, come first.
bool HoldsTheKeys(const AScreen& screen, xcb_window_t window, const std::function<bool()>& more = {})
{
    auto since = std::chrono::steady_clock::now();
    return WaitUntil(
        [&] {
            if (screen.Focus() != window || screen.Active() != window || (more && !more()))
                since = std::chrono::steady_clock::now();
            return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(500);
        },
        20000);
}

TEST_P(DesktopsKeys, AQuestionOrOpenDialogCancelledByEscapeGivesThePictureTheKeysBack)
{
    ASSERT_TRUE(ActivatesAsAsked(screen)) << "the manager announced its desktop\n" << session.Output();
    testproc::Child program({GP_GLIMMERPRESS, fixture::Photos() + "/boats.jpg", fixture::Photos() + "/cups.jpg",
                             fixture::Photos() + "/forest.jpg"},
                            Variables());
    ASSERT_GT(program.pid, 0);

    using AWindows = AWindowsByKind;
    auto read = [&] { return ReadWindowsByKind(screen, program.pid); };
    auto settled = [&](const std::function<bool(const AWindows&)>& ready) { return Settled<AWindows>(read, ready); };
    auto keysAt = [&] { return KeysAt(screen); };
    auto holdsTheKeys = [&](xcb_window_t picture) { return HoldsTheKeys(screen, picture); };
    // Up once the bar holds its strip.
    const AWindows started = settled([&](const AWindows& w) {
        return w.bar && w.pictures.size() == 3 && w.popups.empty() &&
               !screen.Values(*w.bar, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL).empty();
    });
    ASSERT_TRUE(started.bar && started.pictures.size() == 3) << session.Output();

    constexpr uint32_t kControl = 0xffe3;
    constexpr uint32_t kKeyL = 0x6c, kKeyN = 0x6e, kKeyO = 0x6f, kKeyP = 0x70, kKeyZ = 0x7a;
    const struct {
        const char* dialog;
        uint32_t item; // its item's letter in the file menu
    } cases[] = {{"the open dialog", kKeyO}, {"the close question", kKeyL}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].dialog);
        const xcb_window_t picture = started.pictures[i];
        screen.AskTheManager(picture, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
        ASSERT_TRUE(holdsTheKeys(picture)) << "the manager gave the picture the keys; " << keysAt();

        // A change: 効果's ネガ/ポジ, five menus left of the file menu.
        auto openTheFileMenu = [&] {
            user.Keys({kAlt, kKeyF});
            return settled([](const AWindows& w) { return w.popups.size() == 1; });
        };
        OpenTheMenuLeftOfTheFirst(5, user, settled, openTheFileMenu);
        user.Keys({kKeyP});
        settled([](const AWindows& w) { return w.popups.empty(); });
        ASSERT_TRUE(holdsTheKeys(picture)) << "the change's command gave the picture the keys; " << keysAt();

        // The dialog, from the file menu opened in the picture, and Escape.
        openTheFileMenu();
        user.Keys({cases[i].item});
        const AWindows up = settled([](const AWindows& w) { return !w.others.empty() && w.popups.empty(); });
        ASSERT_FALSE(up.others.empty()) << "the file menu's item opened no dialog";
        user.Keys({kEscape});
        settled([](const AWindows& w) { return w.others.empty(); });
        EXPECT_TRUE(holdsTheKeys(picture)) << "the picture has the keys back; " << keysAt();

        // Ctrl+Z undoes the change: 閉じる closes the picture without a question (where one comes, いいえ
        // closes it unsaved).
        user.Keys({kControl, kKeyZ});
        openTheFileMenu();
        user.Keys({kKeyL});
        const AWindows closed = settled([&](const AWindows& w) {
            return !w.others.empty() || std::count(w.pictures.begin(), w.pictures.end(), picture) == 0;
        });
        EXPECT_TRUE(closed.others.empty()) << "Ctrl+Z left the picture changed: its close asked";
        if (!closed.others.empty()) {
            user.Keys({kKeyN});
            settled([](const AWindows& w) { return w.others.empty(); });
        }
    }

    // A click on the bar's menu row gives the bar the server's focus from the picture left, which had it (no
    // manager gives a dock the focus: the bar takes it itself there).
    screen.AskTheManager(started.pictures[2], "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
    ASSERT_TRUE(holdsTheKeys(started.pictures[2])) << "the manager gave the picture left the keys; " << keysAt();
    const ARect inside = screen.Client(*started.bar).value_or(ARect{});
    user.Click(inside.left + inside.width * 3 / 4, inside.top + 4);
    const std::vector<uint32_t> type = screen.Values(*started.bar, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM);
    const bool dock = std::count(type.begin(), type.end(), screen.Atom("_NET_WM_WINDOW_TYPE_DOCK")) > 0;
    EXPECT_TRUE(WaitUntil([&] { return screen.Focus() == *started.bar; }, 20000))
        << "a click on the bar " << (dock ? "(a dock) " : "") << "gave it the keys; " << keysAt();
}

// Not weston's: its window manager takes no program's request for the keys (a skip would count its whole
// row as skipped).
std::vector<ARow> RowsThatGiveTheKeysAsAsked()
{
    std::vector<ARow> rows;
    for (const ARow& row : kRows)
        if (std::string(row.name) != "weston")
            rows.push_back(row);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Managers, DesktopsKeys, ::testing::ValuesIn(RowsThatGiveTheKeysAsAsked()),
                         [](const ::testing::TestParamInfo<ARow>& row) { return std::string(row.param.name); });

// A menu opened by Alt and its letter has its first item selected, typed in a picture as in the bar: Right
// there opens the submenu of 変更's first item. A picture opened by 開く, chosen by Alt+F O in the front picture and by the bar's tool
// button (the bar has the keys then), each dialog answered with a photograph's path, stands in front of the
// other pictures, active and with the keys: the dialog's opener takes nothing back.
struct DesktopsOpen : ADesktopRowTest {};

// Types the text as a user types it: each character on its key, capitals with Shift, a moment apart (a
// completion list may come up as the first characters are typed).
void TypeText(const AScreen& user, const std::string& text)
{
    constexpr uint32_t kShift = 0xffe1;
    for (const char c : text) {
        if (std::isupper(static_cast<unsigned char>(c)))
            user.Keys({kShift, uint32_t(c)});
        else
            user.Keys({uint32_t(c)});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST_P(DesktopsOpen, APictureOpenedStandsInFrontWithTheKeys)
{
    const ARow& row = GetParam();
    ASSERT_TRUE(ActivatesAsAsked(screen)) << "the manager announced its desktop\n" << session.Output();
    testproc::Child program({GP_GLIMMERPRESS, fixture::Photos() + "/boats.jpg", fixture::Photos() + "/cups.jpg"},
                            Variables());
    ASSERT_GT(program.pid, 0);

    using AWindows = AWindowsByKind;
    auto read = [&] { return ReadWindowsByKind(screen, program.pid); };
    auto settled = [&](const std::function<bool(const AWindows&)>& ready) { return Settled<AWindows>(read, ready); };
    const AWindows started = settled([&](const AWindows& w) {
        return w.bar && w.pictures.size() == 2 && w.popups.empty() &&
               !screen.Values(*w.bar, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL).empty();
    });
    ASSERT_TRUE(started.bar && started.pictures.size() == 2) << session.Output();
    const ARect bar = screen.Client(*started.bar).value_or(ARect{});
    // The program's windows come from the bottom of the stack up.
    auto frontPicture = [&] {
        const AWindows w = read();
        return w.pictures.empty() ? xcb_window_t(XCB_WINDOW_NONE) : w.pictures.back();
    };
    auto givePictureTheKeys = [&](xcb_window_t picture) {
        screen.AskTheManager(picture, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
        return HoldsTheKeys(screen, picture);
    };
    constexpr uint32_t kReturn = 0xff0d, kRight = 0xff53;

    const struct {
        const char* where;
        bool inThePicture;
    } menus[] = {{"typed in the bar", false}, {"typed in a picture", true}};
    for (const auto& m : menus) {
        SCOPED_TRACE(m.where);
        if (m.inThePicture) {
            ASSERT_TRUE(givePictureTheKeys(frontPicture())) << KeysAt(screen);
        } else {
            // Its menu row, right of the menus.
            user.Click(bar.left + bar.width * 3 / 4, bar.top + 4 * row.Scale());
            ASSERT_TRUE(WaitUntil([&] { return screen.Focus() == *started.bar; }, 20000)) << KeysAt(screen);
            settled([](const AWindows& w) { return w.popups.empty(); });
        }
        user.Keys({kAlt, kKeyT});
        ASSERT_EQ(settled([](const AWindows& w) { return w.popups.size() == 1; }).popups.size(), 1u)
            << "Alt+T opened its menu; " << KeysAt(screen);
        user.Keys({kRight});
        EXPECT_EQ(settled([](const AWindows& w) { return !w.popups.empty(); }).popups.size(), 2u)
            << "Right opened the first item's submenu (回転/反転's), not the next menu";
        // Whatever is open goes, one Escape a menu.
        for (int i = 0; i < 3 && !read().popups.empty(); ++i) {
            user.Keys({kEscape});
            settled([](const AWindows&) { return true; });
        }
    }

    const std::string photos = fixture::Photos();
    const struct {
        const char* way;
        bool byTheToolButton;
        std::string photo;
    } ways[] = {{"Alt+F O", false, photos + "/forest.jpg"}, {"the tool button", true, photos + "/grey.jpg"}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const AWindows before = read();
        ASSERT_TRUE(givePictureTheKeys(frontPicture())) << KeysAt(screen);
        if (way.byTheToolButton) {
            // 開く's button, the first of the tool-bar row below the menus, the pointer resting on it a moment
            // as a hand's does (kwin passes on no press that comes with the pointer's arrival at the bar).
            user.Click(bar.left + 22 * row.Scale(), bar.bottom() - 12 * row.Scale(), true);
        } else {
            user.Keys({kAlt, kKeyF});
            settled([](const AWindows& w) { return w.popups.size() == 1; });
            user.Keys({kKeyO});
        }
        const AWindows up = settled([](const AWindows& w) { return w.others.size() == 1 && w.popups.empty(); });
        ASSERT_EQ(up.others.size(), 1u) << "the open dialog came up; " << KeysAt(screen);
        // Typed once the dialog has the keys, as a user sees it has them.
        ASSERT_TRUE(WaitUntil([&] { return screen.Focus() == up.others[0]; }, 20000)) << KeysAt(screen);
        TypeText(user, way.photo);
        // Return takes the name, once the list of its completions has come up or not: where it is up, Escape
        // closes it first (a Return there takes a completion, named from the dialog's own folder).
        if (!settled([](const AWindows&) { return true; }).popups.empty()) {
            user.Keys({kEscape});
            settled([](const AWindows& w) { return w.popups.empty(); });
        }
        user.Keys({kReturn});
        const AWindows opened = settled([&](const AWindows& w) {
            return w.others.empty() && w.popups.empty() && w.pictures.size() == before.pictures.size() + 1;
        });
        std::string others;
        for (xcb_window_t w : opened.others)
            others += " \"" + screen.TextOf(w, "_NET_WM_NAME") + "\"";
        ASSERT_EQ(opened.pictures.size(), before.pictures.size() + 1)
            << "the photograph opened; other windows up:" << others << ", " << opened.popups.size()
            << " menus or lists; " << KeysAt(screen);
        xcb_window_t picture = XCB_WINDOW_NONE;
        for (xcb_window_t p : opened.pictures)
            if (std::count(before.pictures.begin(), before.pictures.end(), p) == 0)
                picture = p;
        // A tiling manager lays the pictures side by side: none stands in front of another there.
        const bool tiled = !row.maximises;
        EXPECT_TRUE(HoldsTheKeys(screen, picture, [&] { return tiled || frontPicture() == picture; }))
            << "the new picture \"" << screen.TextOf(picture, "_NET_WM_NAME") << "\" stands in front with the keys; "
            << KeysAt(screen) << ", the front picture is \"" << screen.TextOf(frontPicture(), "_NET_WM_NAME") << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, DesktopsOpen, ::testing::ValuesIn(RowsThatGiveTheKeysAsAsked()),
                         [](const ::testing::TestParamInfo<ARow>& row) { return std::string(row.param.name); });

// The close question of a changed picture and the open dialog, each opened from the picture by its file menu
// several times over (a busy manager has moved a box to the screen's corner, its title bar above the screen,
// a moment after framing it where it was asked, about once in a hundred tries): each stands whole on the
// screen below the bar's strip.
struct DesktopsDialogs : ADesktopRowTest {};

TEST_P(DesktopsDialogs, EveryDialogOpensWholeOnTheScreenBelowTheBar)
{
    const ARow& row = GetParam();
    ASSERT_TRUE(ActivatesAsAsked(screen)) << "the manager announced its desktop\n" << session.Output();
    testproc::Child program({GP_GLIMMERPRESS, fixture::Photos() + "/boats.jpg"}, Variables());
    ASSERT_GT(program.pid, 0);

    using AWindows = AWindowsByKind;
    auto read = [&] { return ReadWindowsByKind(screen, program.pid); };
    auto settled = [&](const std::function<bool(const AWindows&)>& ready) { return Settled<AWindows>(read, ready); };
    // Up once the bar holds its strip at the top (a manager that comes late to a dock may hold it elsewhere a
    // while first).
    const AWindows started = settled([&](const AWindows& w) {
        return w.bar && w.pictures.size() == 1 && w.popups.empty() &&
               !screen.Values(*w.bar, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL).empty() &&
               screen.Frame(*w.bar).value_or(ARect{}).top == row.panel;
    });
    ASSERT_TRUE(started.bar && started.pictures.size() == 1) << session.Output();
    const xcb_window_t picture = started.pictures[0];
    const ARect bar = screen.Frame(*started.bar).value_or(ARect{});
    auto openTheFileMenu = [&] {
        // The picture has the keys, and keeps them a while (a manager's own choice comes first).
        screen.AskTheManager(picture, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
        auto since = std::chrono::steady_clock::now();
        WaitUntil(
            [&] {
                if (screen.Focus() != picture)
                    since = std::chrono::steady_clock::now();
                return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(500);
            },
            20000);
        user.Keys({kAlt, kKeyF});
        return settled([](const AWindows& w) { return w.popups.size() == 1; });
    };
    // A change (効果's ネガ/ポジ, five menus left of the file menu), so that 閉じる asks.
    OpenTheMenuLeftOfTheFirst(5, user, settled, openTheFileMenu);
    user.Keys({0x70});
    settled([](const AWindows& w) { return w.popups.empty(); });

    constexpr int kRounds = 4;
    const struct {
        const char* dialog;
        uint32_t item; // its item's letter in the file menu
    } cases[] = {{"the close question", 0x6c}, {"the open dialog", kKeyO}};
    for (int round = 0; round < kRounds; ++round)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.dialog) + ", round " + std::to_string(round + 1));
            const bool menu = openTheFileMenu().popups.size() == 1;
            user.Keys({c.item});
            const AWindows up = settled([](const AWindows& w) { return w.others.size() == 1 && w.popups.empty(); });
            ASSERT_EQ(up.others.size(), 1u) << "the file menu's item opened the dialog (the menu "
                                            << (menu ? "opened" : "did not open") << "); the keys go to \""
                                            << screen.TextOf(screen.Focus(), "_NET_WM_NAME") << "\"";
            const ARect frame = screen.Frame(up.others[0]).value_or(ARect{});
            EXPECT_TRUE(frame.top >= bar.bottom() && frame.left >= 0 && frame.right() <= row.width &&
                        frame.bottom() <= row.height)
                << "the dialog " << Text(frame) << ", the bar " << Text(bar) << ", the screen " << row.width << " x "
                << row.height;
            user.Keys({kEscape});
            settled([](const AWindows& w) { return w.others.empty(); });
        }
}

// Those of the keys' rows whose managers frame dialogs as most do: not i3's, which places every window
// itself (the close question has opened at the screen's corner there).
std::vector<ARow> RowsThatFrameDialogsAsMostDo()
{
    std::vector<ARow> rows;
    for (const ARow& row : RowsThatGiveTheKeysAsAsked())
        if (std::string(row.name) != "i3")
            rows.push_back(row);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Managers, DesktopsDialogs, ::testing::ValuesIn(RowsThatFrameDialogsAsMostDo()),
                         [](const ::testing::TestParamInfo<ARow>& row) { return std::string(row.param.name); });

// The start as the probe sees it (start_probe.cpp, sampling every 50 ms): from its first map on, the bar's
// frame stands at the top, no picture's frame stands over it, and no window of the program's is mapped
// small or left unpainted. What moves after the map is what a user sees jump.
struct DesktopsStart : ADesktopRowTest {};

// The probe and how it reads the row's desktop. weston's X window manager makes each frame window at the
// screen's corner and moves it to its window's place only once its compositor shows the window: the probe
// passes a picture over until then (docs/desktops.md, weston's limits).
std::vector<std::string> StartProbe(const ARow& row)
{
    std::vector<std::string> probe{GP_START_PROBE, "--bar-top", std::to_string(row.panel), "--shadow",
                                   std::to_string(row.shadow)};
    if (std::string(row.name) == "weston")
        probe.insert(probe.end(), {"--framed-at-corner", "1"});
#ifdef GP_SANITIZED
    // The sanitizers make the program paint several times slower than the build users run.
    probe.insert(probe.end(), {"--paint-within", "3"});
#endif
    return probe;
}

TEST_P(DesktopsStart, EachWindowStandsWhereItEndsFromItsFirstMap)
{
    const ARow& row = GetParam();
    const std::string report = session.Folder() + "/start-probe";
    std::vector<std::string> command = StartProbe(row);
    command.insert(command.end(),
                   {"--", GP_GLIMMERPRESS, fixture::Photos() + "/boats.jpg", fixture::Photos() + "/cups.jpg"});
    const pid_t probe = testproc::Start(command, Variables(), [&](posix_spawn_file_actions_t& actions) {
        posix_spawn_file_actions_addopen(&actions, 1, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    });
    ASSERT_GT(probe, 0);
    const int status = testproc::WaitForExit(probe, 150000);
    std::ifstream in(report);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::cout << said;
    EXPECT_EQ(status, 0) << "the probe's report above\n" << session.Output();
}

// One row a manager: the scaled openbox rows start as openbox does.

std::vector<ARow> RowsOfEachManager()
{
    std::vector<ARow> rows;
    for (const ARow& row : kRows)
        if (row.scaling == ARow::kNone)
            rows.push_back(row);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Managers, DesktopsStart, ::testing::ValuesIn(RowsOfEachManager()),
                         [](const ::testing::TestParamInfo<ARow>& row) { return std::string(row.param.name); });

// The start probe (start_probe.cpp) watches the program's windows from its start on, beside whatever the test
// does meanwhile; it says what it found wrong and ends non-zero.
class AStartProbe {
public:
    AStartProbe(const ADesktopSession& session, const ARow& row, const std::map<std::string, std::string>& variables,
                pid_t program)
        : output_(session.Folder() + "/start-probe")
    {
        const std::string output = output_;
        std::vector<std::string> command = StartProbe(row);
        command.insert(command.end(), {"--pid", std::to_string(program)});
        pid_ = testproc::Start(command, variables, [&](posix_spawn_file_actions_t& actions) {
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        });
    }
    ~AStartProbe()
    {
        if (pid_ > 0)
            testproc::Kill(pid_);
    }
    AStartProbe(const AStartProbe&) = delete;
    AStartProbe& operator=(const AStartProbe&) = delete;

    // Passes where no probe ran, or where it ended by itself and found nothing wrong.
    ::testing::AssertionResult FoundNothing()
    {
        if (pid_ <= 0)
            return ::testing::AssertionSuccess();
        const int status = testproc::WaitForExit(pid_, 60000);
        pid_ = -1;
        if (status == 0)
            return ::testing::AssertionSuccess();
        std::ifstream in(output_);
        return ::testing::AssertionFailure() << "the start probe ended with " << status << ":\n" << in.rdbuf();
    }

private:
    std::string output_;
    pid_t pid_ = -1;
};

// A user's first minute: two photographs named on the command line, a third opened by 開く typed in a
// picture (Alt+F O) and a fourth by the tool button, that one turned 180°, the size dialog and the close
// question opened and cancelled, the picture saved, the first chosen in the bar's list, the pictures tiled,
// and the program ended. After each step the window it is about stands in front of the program's others (by
// the manager's stacking, where it tells one), is the active window and has the server's focus, and keeps
// them a while; Ctrl+Z undoes the turn there. No window of the program's stands over the bar; each stands
// whole on the screen and painted. weston's manager takes no program's request to activate or raise a window
// and keeps windows where it first put them: there the steps check that the windows stand whole and apart
// from the bar.
struct DesktopsJourney : ADesktopRowTest {};

TEST_P(DesktopsJourney, EachStepLeavesItsWindowInFrontWithTheKeys)
{
    const ARow& row = GetParam();
    const bool weston = std::string(row.name) == "weston";
    constexpr uint32_t kControl = 0xffe3, kShift = 0xffe1, kReturn = 0xff0d;
    constexpr uint32_t kUp = 0xff52, kRight = 0xff53, kDown = 0xff54;
    constexpr uint32_t kKeyL = 0x6c, kKeyU = 0x75, kKeyW = 0x77, kKeyX = 0x78, kKeyZ = 0x7a;
    // The first row of tool bars: 26 high along the bar's bottom, each band's tools 2 below its top. The
    // open button is the first band's first, its tools at 11; the list of pictures is the band at 668.
    constexpr int kToolRow = 26, kToolTop = 2, kOpenButton = 11, kPictureList = 668;

    // The photographs in a folder of the session's: the save writes one of them.
    const std::string photos = session.Folder() + "/photos";
    fs::create_directory(photos);
    for (const char* name : {"boats.jpg", "cups.jpg", "forest.jpg", "grey.jpg"})
        fs::copy_file(fixture::Photo(name), photos + "/" + name);
    // On a drive of its own, as the program names files.
    std::map<std::string, std::string> variables = Variables();
    variables["GLIMMERPRESS_DRIVES"] += ";J=" + photos;
    testproc::Child program({GP_GLIMMERPRESS, photos + "/boats.jpg", photos + "/cups.jpg"}, variables);
    ASSERT_GT(program.pid, 0);
    AStartProbe probe(session, row, variables, program.pid);

    using AWindows = AWindowsByKind;
    auto read = [&] { return ReadWindowsByKind(screen, program.pid); };
    auto settled = [&](const std::function<bool(const AWindows&)>& ready) { return Settled<AWindows>(read, ready); };
    auto title = [&](xcb_window_t w) { return "\"" + screen.TextOf(w, "_NET_WM_NAME") + "\""; };
    auto frameOf = [&](xcb_window_t w) { return screen.Frame(w).value_or(ARect{}); };
    auto overlap = [](const ARect& a, const ARect& b) {
        return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
    };
    // The program's window on top of its others by the manager's stacking (the bar aside: it shares no room
    // with them), where windows stand over one another: a tiling manager (which maximises nothing) puts them
    // side by side.
    const bool stacks = screen.ManagerSupports("_NET_CLIENT_LIST_STACKING") && row.maximises;
    auto front = [&]() -> xcb_window_t {
        const AWindows w = read();
        const std::vector<uint32_t> stacking =
            screen.Values(screen.Root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
        for (auto at = stacking.rbegin(); at != stacking.rend(); ++at)
            if (std::count(w.pictures.begin(), w.pictures.end(), *at) ||
                std::count(w.others.begin(), w.others.end(), *at))
                return *at;
        return XCB_WINDOW_NONE;
    };
    auto where = [&] {
        return (stacks ? "in front " + title(front()) + ", " : std::string()) + "active " + title(screen.Active()) +
               ", the keys at " + title(screen.Focus());
    };
    // The window in front, active and with the keys, for half a second on end.
    auto inFrontWithTheKeys = [&](xcb_window_t w) {
        auto since = std::chrono::steady_clock::now();
        return WaitUntil(
            [&] {
                if ((stacks && front() != w) || screen.Active() != w || screen.Focus() != w)
                    since = std::chrono::steady_clock::now();
                return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(500);
            },
            20000);
    };
    // What the user sees once a step is done. Where the window it is about is not in front with the keys,
    // the user gives it them as a pager does, so that the next step starts where it should.
    auto expectSeen = [&](const std::string& step, xcb_window_t about) {
        SCOPED_TRACE(step);
        if (!weston && !inFrontWithTheKeys(about)) {
            ADD_FAILURE() << title(about) << " in front with the keys; " << where();
            screen.AskTheManager(about, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
            inFrontWithTheKeys(about);
        }
        const AWindows w = settled([](const AWindows& w) { return w.bar && w.popups.empty(); });
        ASSERT_TRUE(w.bar) << "the bar is up";
        const ARect bar = frameOf(*w.bar);
        EXPECT_EQ(bar.top, row.panel) << "the bar at the top " << Text(bar);
        std::vector<xcb_window_t> all = w.pictures;
        all.insert(all.end(), w.others.begin(), w.others.end());
        all.push_back(*w.bar);
        for (const xcb_window_t window : all) {
            const ARect f = frameOf(window);
            EXPECT_TRUE(f.left >= 0 && f.top >= 0 && f.right() <= row.width && f.bottom() <= row.height)
                << title(window) << " whole on the screen " << Text(f);
            if (window != *w.bar) {
                EXPECT_FALSE(overlap(f, bar)) << title(window) << " " << Text(f) << " over the bar " << Text(bar);
            }
            // Painted to its edges where the X server holds the windows' contents itself.
            if (row.desktop.kind != ADesktopRecipe::kOnXvfb)
                continue;
            std::vector<ARect> others;
            for (const xcb_window_t other : all)
                if (other != window)
                    others.push_back(frameOf(other));
            auto painted = [&] { return screen.PaintedEdges(window, others).value_or(1); };
            EXPECT_TRUE(WaitUntil([&] { return painted() > 0.9; }, 20000))
                << title(window) << " painted to its edges: " << painted() << " of its bottom row and right column";
        }
    };
    // Where the program's windows stand, for a failure's message.
    auto described = [&] {
        std::string text;
        for (const AScreen::AWindow& found : screen.WindowsOf(program.pid))
            text += "\n" + title(found.id) + " " + Text(frameOf(found.id));
        return text;
    };
    // A menu of the bar's by its Alt key, and an item in it by its letter.
    auto command = [&](uint32_t menu, uint32_t item) {
        user.Keys({kAlt, menu});
        settled([](const AWindows& w) { return w.popups.size() == 1; });
        user.Keys({item});
    };
    // The dialog the last command brought up, once it has the keys; none where none came.
    auto dialog = [&]() -> xcb_window_t {
        if (!WaitUntil([&] { return !read().others.empty(); }, 20000))
            return XCB_WINDOW_NONE;
        const AWindows up = settled([](const AWindows& w) { return w.others.size() == 1 && w.popups.empty(); });
        if (up.others.size() != 1)
            return XCB_WINDOW_NONE;
        WaitUntil([&] { return screen.Focus() == up.others[0]; }, 20000);
        return up.others[0];
    };
    auto dialogGone = [&] { return settled([](const AWindows& w) { return w.others.empty() && w.popups.empty(); }); };
    // A picture, by the start of its title: its number.
    auto picture = [&](const std::string& number) -> xcb_window_t {
        for (const xcb_window_t p : read().pictures)
            if (screen.TextOf(p, "_NET_WM_NAME").rfind(number + ". ", 0) == 0)
                return p;
        return XCB_WINDOW_NONE;
    };

    // The start: up once the bar holds its strip; the user clicks the front picture.
    const AWindows started = settled([&](const AWindows& w) {
        return w.bar && w.pictures.size() == 2 && w.popups.empty() &&
               !screen.Values(*w.bar, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL).empty();
    });
    ASSERT_TRUE(started.bar && started.pictures.size() == 2) << described() << "\n" << session.Output();
    const xcb_window_t bar = *started.bar;
    const xcb_window_t first = stacks ? front() : started.pictures.back();
    const ARect firstInside = screen.Client(first).value_or(ARect{});
    user.Click(firstInside.left + firstInside.width / 2, firstInside.top + firstInside.height / 2);
    expectSeen("the start, the front picture clicked", first);

    // 開く, by its keys and by the tool button: the open dialog, the photo's full path typed and Return.
    const ARect barInside = screen.Client(bar).value_or(ARect{});
    const int toolsTop = barInside.bottom() - kToolRow + kToolTop;
    const struct {
        const char* step;
        const char* photo;
        std::function<void()> command;
    } openings[] = {
        {"開く by Alt+F O", "forest.jpg", [&] { command(kKeyF, kKeyO); }},
        {"開く by the tool button", "grey.jpg",
         [&] { user.Click(barInside.left + kOpenButton + 11, toolsTop + 11, true); }},
    };
    for (const auto& opening : openings) {
        const std::vector<xcb_window_t> before = read().pictures;
        opening.command();
        xcb_window_t open = dialog();
        if (open == XCB_WINDOW_NONE) {
            // The user tries again, so that the steps after it still show what they do.
            ADD_FAILURE() << opening.step << " opened no dialog the first time; " << where() << described();
            opening.command();
            open = dialog();
        }
        ASSERT_NE(open, XCB_WINDOW_NONE) << opening.step << " opened no dialog; " << where() << described();
        expectSeen(std::string(opening.step) + ": the open dialog", open);
        TypeText(user, photos + "/" + opening.photo);
        user.Keys({kReturn});
        const AWindows opened = settled([&](const AWindows& w) {
            return w.others.empty() && w.popups.empty() && w.pictures.size() == before.size() + 1;
        });
        ASSERT_EQ(opened.pictures.size(), before.size() + 1) << opening.step << " opened the photo" << described();
        const xcb_window_t added = *std::find_if(opened.pictures.begin(), opened.pictures.end(), [&](xcb_window_t p) {
            return std::count(before.begin(), before.end(), p) == 0;
        });
        expectSeen(opening.step, added);
    }

    // 変更, 回転/反転, 180度 in the picture opened last: the menu's first item is its submenu (Up and Down
    // bring the selection there whether the menu opened with it or with none). Ctrl+Z undoes the turn in
    // that picture, and Ctrl+Shift+Z turns it again.
    const xcb_window_t turned = picture("4");
    ASSERT_NE(turned, XCB_WINDOW_NONE) << described();
    auto centre = [&] {
        const ARect inside = screen.Client(turned).value_or(ARect{});
        return screen.Pixels(turned, {inside.width / 2 - 16, inside.height / 2 - 16, 32, 32});
    };
    const std::vector<uint8_t> unturned = centre();
    user.Keys({kAlt, kKeyT});
    settled([](const AWindows& w) { return w.popups.size() == 1; });
    user.Keys({kUp});
    user.Keys({kDown});
    user.Keys({kRight});
    settled([](const AWindows& w) { return w.popups.size() == 2; });
    user.Keys({kKeyU});
    settled([](const AWindows& w) { return w.popups.empty(); });
    EXPECT_TRUE(WaitUntil([&] { return centre() != unturned; }, 20000)) << "the picture turned; " << where();
    expectSeen("the turn", turned);
    user.Keys({kControl, kKeyZ});
    EXPECT_TRUE(WaitUntil([&] { return centre() == unturned; }, 20000)) << "Ctrl+Z undid the turn; " << where();
    user.Keys({kControl, kShift, kKeyZ});
    EXPECT_TRUE(WaitUntil([&] { return centre() != unturned; }, 20000)) << "Ctrl+Shift+Z turned it again; " << where();
    expectSeen("the turn undone and made again", turned);

    // The size dialog (変更's サイズ) and the close question, each cancelled by Escape.
    const struct {
        const char* step;
        uint32_t menu, item;
    } cancelled[] = {{"the size dialog", kKeyT, kKeyS}, {"the close question", kKeyF, kKeyL}};
    for (const auto& c : cancelled) {
        command(c.menu, c.item);
        const xcb_window_t up = dialog();
        ASSERT_NE(up, XCB_WINDOW_NONE) << c.step << " did not come; " << where() << described();
        expectSeen(c.step, up);
        user.Keys({kEscape});
        dialogGone();
        expectSeen(std::string(c.step) + " cancelled", turned);
    }
    ASSERT_EQ(read().pictures.size(), 4u) << "the close question cancelled kept the picture" << described();

    // 上書き保存: the quality the save asks, taken by Return (and a note that follows it, if one does).
    command(kKeyF, kKeyS);
    const xcb_window_t quality = dialog();
    ASSERT_NE(quality, XCB_WINDOW_NONE) << "the save asked no quality; " << where() << described();
    expectSeen("the save's quality", quality);
    user.Keys({kReturn});
    const AWindows saved =
        settled([&](const AWindows& w) { return w.popups.empty() && (w.others.empty() || w.others[0] != quality); });
    if (!saved.others.empty())
        user.Keys({kReturn});
    dialogGone();
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(WaitUntil([&] { return bytes(photos + "/grey.jpg") != bytes(fixture::Photo("grey.jpg")); }, 20000))
        << "the turned picture saved";
    expectSeen("the save", turned);

    // The first picture chosen in the bar's list: its number typed in the list opened by a click, and Return.
    const xcb_window_t chosen = picture("1");
    ASSERT_NE(chosen, XCB_WINDOW_NONE) << described();
    user.Click(barInside.left + kPictureList + 40, toolsTop + 10, true);
    const AWindows list = settled([](const AWindows& w) { return w.popups.size() == 1; });
    ASSERT_EQ(list.popups.size(), 1u) << "a click opened the bar's list; " << where();
    user.Keys({0x31});
    user.Keys({kReturn});
    expectSeen("the first picture chosen in the bar's list", chosen);

    // ウィンドウ's 左右に並べて表示: the pictures side by side, none over another (weston moves none).
    command(kKeyW, kKeyH);
    auto apart = [&](const AWindows& w) {
        for (size_t i = 0; i < w.pictures.size(); ++i)
            for (size_t j = i + 1; j < w.pictures.size(); ++j)
                if (overlap(frameOf(w.pictures[i]), frameOf(w.pictures[j])))
                    return false;
        return w.popups.empty();
    };
    const AWindows tiled = settled([&](const AWindows& w) { return weston || apart(w); });
    EXPECT_TRUE(weston || apart(tiled)) << "the pictures tiled side by side" << described();
    expectSeen("the tiling", chosen);

    // 終了: nothing is left unsaved, so the program ends without a question.
    command(kKeyF, kKeyX);
    EXPECT_EQ(program.Wait(30000), 0) << "the program ended by 終了" << described();
    EXPECT_TRUE(probe.FoundNothing());
}

// The journey's desktops: each manager users run on X, and weston as far as it lets a program go.
std::vector<ARow> JourneyRows()
{
    std::vector<ARow> rows;
    for (const ARow& row : kRows)
        for (const char* name : {"openbox", "xfwm4", "mutter_x11", "kwin_x11", "i3", "weston"})
            if (std::string(row.name) == name)
                rows.push_back(row);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Managers, DesktopsJourney, ::testing::ValuesIn(JourneyRows()),
                         [](const ::testing::TestParamInfo<ARow>& row) { return std::string(row.param.name); });

} // namespace
