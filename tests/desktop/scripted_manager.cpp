// A window manager for the desktops test, whose ways are chosen on its command line, so that a test can
// set up on purpose what real managers do only now and then: it takes the screen (the WM_S0 selection, the
// root's requests, its check window and list of hints), frames ordinary windows with a title bar of
// o_.title, leaves docks unframed, lists its clients, keeps a work area below the clients' top strips and
// gives the keys to a window it takes or is asked to activate.
//
//   --name NAME             the name it gives itself (Scripted)
//   --dock                  lists the dock type among its hints, not the strip alone
//   --replace               takes the screen from the manager that runs: announces itself at once, and
//                           takes the root's requests once that one has gone
//   --swallow-while-going   replaced, it stays a while: lets go of windows their programs withdraw and
//                           answers no request to map a window; it ends once it has swallowed one
//   --centre-docks          puts each dock it takes at the screen's middle, as kwin does with a dock it
//                           takes late (a later request to move it is kept); a message of the type
//                           GP_CENTRE_DOCKS to the root window puts the docks it holds there at once
//   --keep-places N         a window keeps its place over the first N requests to move it after it is taken
//                           (a dock also after it is centred), answered each with the place it has (a
//                           manager that places windows itself, or is still placing them: kwin as it starts)
//   --keep-places-for MS    a window keeps its place, as --keep-places, over every request to move it in the
//                           MS milliseconds after it is taken (a manager still placing the windows it took
//                           from another: the program's moves then are lost)
//   --let-go-after MS       lets go of a window its program unmaps MS milliseconds later, holding it in its
//                           frame meanwhile (a busy manager)
//   --end-late MS           replaced, it ends MS milliseconds later, answering nothing meanwhile (a busy
//                           manager); the windows it holds go back to the root, mapped, as it ends
//   --push-down             keeps ordinary windows below every client's top strip, theirs too
//   --drop N                puts the frames of the windows it finds on the screen as it starts N lower
//   --silent                tells a window nothing of the moves the manager makes of its own accord
//   --title N               the height of the title bars it frames windows with (20)
//   --extents-after MS      writes the extents of a window it frames MS milliseconds after framing it
//   --announce-after MS     replacing, names itself MS milliseconds after it took the root's requests and
//                           the windows there; meanwhile it refuses every request to move or resize
//   --resize-after MS       tells a window asking for another size that it keeps the size it has, and
//                           does what it asked MS milliseconds later, as every request after it until then
//   --revert-after MS       MS milliseconds after it first gave a window it found on the screen another size,
//                           gives each of them the size it had as it was taken, whatever it was asked
//                           meanwhile (kwin, once done starting)
//   --place-at-map S        lists neither frame extents nor strips among its hints, keeps no strips, and
//                           places a window only as it maps it: the frame it draws starts where the window
//                           stands then, and its frame window reaches S past that (a shadow); a window that
//                           moves before its map is put at (S, S), and one mapped there has its frame at
//                           the left below a panel of kPanel; a mapped window keeps its place
//   --hold                  answers no request (to map, to move or resize, for a frame's extents) until a
//                           message of the type GP_ANSWER comes to the root window, then all of them in turn
//   --unanswered-frames     lists the request for a frame's extents among its hints, and answers none
//                           until a message of the type GP_ANSWER_FRAMES with a first value of 1 comes to the
//                           root window (one with 0 ends the answers again)
//   --unlisted-frame-request lists frame extents among its hints but not the request for them, and answers
//                           none (kwin)
//
// A message of the type GP_SHAKE to the root window makes it move the frame windows of the windows it holds
// down and back, a step at a time, for the milliseconds its first value gives, as weston moves a frame
// window as it maximises or restores the window in it (each window stays where it is in its frame window).
// A message of the type GP_MOVE_DIALOGS to the root window makes it move each dialog it frames from then on
// (a window of the dialog type) its first value of milliseconds after framing it, its frame to the place its
// next two values give (as a busy manager has moved a box to the screen's corner a moment after framing it
// where it was asked); a first value of 0 ends that.
// A message of the type GP_EXTENTS_AFTER to the root window sets --extents-after to its first value from then
// on.
// A message of the type GP_MAXIMISE about a window it frames maximises the window as weston's frame button
// does, in no state: the frame at the screen's left below a panel of kPanel, as wide as the screen and down
// to its bottom. The same message again, or a request to remove (or toggle) a maximised state, gives the
// window its former size back, and its place unless that message's first value was 1 (weston at times
// leaves the frame at the top). A window it holds so maximised has the property GP_MAXIMISED.

#include "support/x_values.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using AClock = std::chrono::steady_clock;

constexpr int kPanel = 40;

struct AOptions {
    std::string name = "Scripted";
    bool dock = false, replace = false, swallow = false, centre = false, push = false, silent = false;
    bool atMap = false, hold = false, unansweredFrames = false, unlistedFrameRequest = false;
    int drop = 0, shadow = 0, keepPlaces = 0, keepPlacesFor = 0;
    int title = 20;
    int extentsAfter = 0, announceAfter = 0, resizeAfter = 0, revertAfter = 0, letGoAfter = 0, endLate = 0;
    int dropKeysAfter = 0;
};

struct AClient {
    xcb_window_t frame = XCB_WINDOW_NONE; // none for a dock
    int x = 0, y = 0;                      // the frame's place (the window's own for a dock)
    int width = 0, height = 0;             // the window's size
    bool dock = false;
    bool staticGravity = false;
    int ignoreUnmaps = 0;
    // Which of the manager's takes of a window this is: a window its program maps again after the manager
    // let it go is taken anew.
    int take = 0;
    // Requests to configure it still to be done (--resize-after).
    int late = 0;
    // Requests to move it still to be answered with the place it has (--keep-places), and until when every
    // one is (--keep-places-for).
    int kept = 0;
    AClock::time_point keptUntil;
    // Maximised by GP_MAXIMISE: its place and size from before, and whether it stays at the top as it is
    // given its size back.
    bool maximised = false, staysAtTop = false;
    int normalX = 0, normalY = 0, normalWidth = 0, normalHeight = 0;
};

class AManager {
public:
    AManager(xcb_connection_t* c, const AOptions& options) : c_(c), o_(options)
    {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        root_ = screen->root;
        width_ = screen->width_in_pixels;
        height_ = screen->height_in_pixels;
    }

    bool Start()
    {
        const xcb_atom_t selection = atom("WM_S0");
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr);
        const xcb_window_t old = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(owner);
        if (old != XCB_WINDOW_NONE && !o_.replace)
            return false;
        if (old != XCB_WINDOW_NONE) {
            const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c_, old, XCB_CW_EVENT_MASK, &structure);
        }
        check_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, check_, root_, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(c_, check_, selection, XCB_CURRENT_TIME);
        const bool late = old != XCB_WINDOW_NONE && o_.announceAfter > 0;
        if (!late)
            announce();
        xcb_flush(c_);
        // The one it replaces lets go of the root's requests as it ends.
        if (old != XCB_WINDOW_NONE)
            for (bool gone = false; !gone;) {
                xcb_generic_event_t* e = xcb_wait_for_event(c_);
                if (!e)
                    return false;
                gone = (e->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
                       reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window == old;
                std::free(e);
            }
        const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                  XCB_EVENT_MASK_PROPERTY_CHANGE;
        if (xcb_generic_error_t* error =
                xcb_request_check(c_, xcb_change_window_attributes_checked(c_, root_, XCB_CW_EVENT_MASK, &redirect))) {
            std::free(error);
            return false;
        }
        // Nothing has the keys until a window is taken or activated.
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        takeTheWindowsThere();
        // --drop-keys-after: still settling, it puts the keys back on the root a while after it took the
        // windows (mutter on a busy machine).
        if (o_.dropKeysAfter > 0)
            after(o_.dropKeysAfter, [this] {
                xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
                std::fprintf(stderr, "scripted manager: dropped the keys\n");
            });
        if (late)
            after(o_.announceAfter, [this] {
                announce();
                std::fprintf(stderr, "scripted manager: named itself late\n");
            });
        xcb_flush(c_);
        return true;
    }

    void Run()
    {
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                const bool go = handle(e);
                std::free(e);
                xcb_flush(c_);
                if (go)
                    return;
            }
            if (xcb_connection_has_error(c_))
                return;
            const AClock::time_point now = AClock::now();
            for (size_t i = 0; i < later_.size();)
                if (later_[i].first <= now) {
                    const std::function<void()> act = std::move(later_[i].second);
                    later_.erase(later_.begin() + long(i));
                    act();
                    xcb_flush(c_);
                } else {
                    ++i;
                }
            int wait = -1;
            for (const auto& [due, act] : later_) {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - AClock::now()).count();
                wait = wait < 0 ? int(std::max<long long>(ms, 0)) : std::min(wait, int(std::max<long long>(ms, 0)));
            }
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&fd, 1, wait);
        }
    }

private:
    // Runs `act` on the manager's loop `ms` milliseconds from now.
    void after(int ms, std::function<void()> act)
    {
        later_.emplace_back(AClock::now() + std::chrono::milliseconds(ms), std::move(act));
    }

    xcb_atom_t atom(const char* name)
    {
        return XAtom(c_, name);
    }

    void setCardinals(xcb_window_t w, const char* name, xcb_atom_t type, const std::vector<uint32_t>& values)
    {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom(name), type, 32, uint32_t(values.size()),
                            values.data());
    }

    std::vector<uint32_t> cardinals(xcb_window_t w, const char* name, xcb_atom_t type)
    {
        return XValues(c_, w, atom(name), type);
    }

    void announce()
    {
        announced_ = true;
        // Every name asked first, and then everything written at once: a name is a round trip to the server,
        // and on a busy machine hints written a round trip or ten after the check window came a while after
        // it, so that a program reading the new manager then found the former one's hints.
        std::vector<uint32_t> hints;
        for (const char* hint : {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST", "_NET_WORKAREA", "_NET_ACTIVE_WINDOW",
                                 "_NET_WM_WINDOW_TYPE"})
            hints.push_back(atom(hint));
        if (!o_.atMap)
            for (const char* hint :
                 {"_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS", "_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"})
                if (!o_.unlistedFrameRequest || std::strcmp(hint, "_NET_REQUEST_FRAME_EXTENTS") != 0)
                    hints.push_back(atom(hint));
        if (o_.dock)
            hints.push_back(atom("_NET_WM_WINDOW_TYPE_DOCK"));
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK"), name = atom("_NET_WM_NAME"),
                         utf8 = atom("UTF8_STRING"), supported = atom("_NET_SUPPORTED");
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, check, XCB_ATOM_WINDOW, 32, 1, &check_);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, check_, check, XCB_ATOM_WINDOW, 32, 1, &check_);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, check_, name, utf8, 8, uint32_t(o_.name.size()),
                            o_.name.data());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, supported, XCB_ATOM_ATOM, 32, uint32_t(hints.size()),
                            hints.data());
        xcb_flush(c_);
    }

    void takeTheWindowsThere()
    {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
        if (!tree)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const std::vector<xcb_window_t> all(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
        for (xcb_window_t w : all) {
            auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
            const bool take = a && !a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE && w != check_;
            std::free(a);
            if (take)
                manage(w, true);
        }
        listClients();
        if (o_.revertAfter > 0)
            for (const auto& [w, client] : clients_)
                if (!client.dock)
                    takenSizes_[w] = {client.width, client.height};
    }

    // --revert-after: the sizes the windows had as it took them, given back MS milliseconds after the first
    // of those windows was given another, so that the windows have asked it for other sizes by then.
    void revertLater(xcb_window_t resized)
    {
        const auto taken = takenSizes_.find(resized);
        if (revertQueued_ || taken == takenSizes_.end())
            return;
        const AClient& client = clients_[resized];
        if (client.width == taken->second.first && client.height == taken->second.second)
            return;
        revertQueued_ = true;
        after(o_.revertAfter, [this] {
            for (const auto& [w, size] : takenSizes_) {
                const auto found = clients_.find(w);
                if (found == clients_.end() ||
                    (found->second.width == size.first && found->second.height == size.second))
                    continue;
                found->second.width = size.first;
                found->second.height = size.second;
                const uint32_t values[] = {uint32_t(size.first), uint32_t(size.second)};
                xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
                place(w, true);
                std::fprintf(stderr, "scripted manager: gave 0x%x back the size it took it with\n", w);
            }
        });
    }

    void manage(xcb_window_t w, bool mapped)
    {
        if (clients_.count(w))
            return;
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        if (!g)
            return;
        AClient client;
        client.take = ++takes_;
        client.x = g->x;
        client.y = g->y;
        client.width = g->width;
        client.height = g->height;
        std::free(g);
        const std::vector<uint32_t> type = cardinals(w, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM);
        client.dock = o_.dock && !type.empty() && type[0] == atom("_NET_WM_WINDOW_TYPE_DOCK");
        // The size hints' ninth value after the flags is the gravity (flag 1 << 9).
        const std::vector<uint32_t> hints = cardinals(w, "WM_NORMAL_HINTS", atom("WM_SIZE_HINTS"));
        client.staticGravity = hints.size() >= 18 && (hints[0] & (1u << 9)) && hints[17] == XCB_GRAVITY_STATIC;
        // Its strips' changes; its unmaps and its end come through its parent's notices.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &events);
        xcb_change_save_set(c_, XCB_SET_MODE_INSERT, w);
        client.kept = o_.keepPlaces;
        client.keptUntil = AClock::now() + std::chrono::milliseconds(o_.keepPlacesFor);
        if (client.dock) {
            if (o_.centre)
                client.y = (height_ - client.height) / 2;
        } else {
            // The frame stands where the window stood, its title bar above (a window that asked for its frame's
            // place, by the north-west gravity, has the frame there).
            // (One that places at map starts the frame where the window stands, whatever its gravity.)
            if (client.staticGravity && !o_.atMap)
                client.y -= o_.title;
            if (mapped)
                client.y += o_.drop;
            if (o_.atMap && client.x == o_.shadow && client.y == o_.shadow) {
                client.x = 0;
                client.y = kPanel;
            }
            const int s = shadow();
            client.frame = xcb_generate_id(c_);
            const uint32_t frameEvents[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, client.frame, root_, int16_t(client.x - s),
                              int16_t(client.y - s), uint16_t(client.width + 2 * s),
                              uint16_t(client.height + o_.title + 2 * s), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, frameEvents);
            if (mapped)
                ++client.ignoreUnmaps;
            xcb_reparent_window(c_, w, client.frame, int16_t(s), int16_t(o_.title + s));
            if (!o_.atMap && o_.extentsAfter > 0)
                after(o_.extentsAfter, [this, w] {
                    if (!clients_.count(w))
                        return;
                    setCardinals(w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {0, 0, uint32_t(o_.title), 0});
                    std::fprintf(stderr, "scripted manager: wrote the extents of 0x%x late\n", w);
                });
            else if (!o_.atMap)
                setCardinals(w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {0, 0, uint32_t(o_.title), 0});
        }
        const bool dialog = std::count(type.begin(), type.end(), atom("_NET_WM_WINDOW_TYPE_DIALOG")) > 0;
        if (dialog && client.frame != XCB_WINDOW_NONE && dialogsMovedAfter_ > 0)
            after(dialogsMovedAfter_, [this, w, to = dialogsMovedTo_] {
                const auto found = clients_.find(w);
                if (found == clients_.end())
                    return;
                found->second.x = to.first;
                found->second.y = to.second;
                place(w, !o_.silent);
                std::fprintf(stderr, "scripted manager: moved the dialog 0x%x to (%d, %d)\n", w, to.first, to.second);
            });
        clients_[w] = client;
        pushDown(w);
        place(w, !o_.silent);
        if (clients_[w].frame != XCB_WINDOW_NONE)
            xcb_map_window(c_, clients_[w].frame);
        xcb_map_window(c_, w);
        setCardinals(w, "WM_STATE", atom("WM_STATE"), {1, XCB_WINDOW_NONE});
        if (!client.dock && !mapped)
            activate(w);
        workArea();
    }

    void unmanage(xcb_window_t w, bool destroyed)
    {
        const auto found = clients_.find(w);
        if (found == clients_.end())
            return;
        const AClient client = found->second;
        clients_.erase(found);
        if (!destroyed) {
            if (client.frame != XCB_WINDOW_NONE)
                xcb_reparent_window(c_, w, root_, int16_t(client.x), int16_t(client.y + o_.title));
            xcb_change_save_set(c_, XCB_SET_MODE_DELETE, w);
            setCardinals(w, "WM_STATE", atom("WM_STATE"), {0, XCB_WINDOW_NONE});
        }
        if (client.frame != XCB_WINDOW_NONE)
            xcb_destroy_window(c_, client.frame);
        listClients();
        workArea();
    }

    // How far a frame window reaches past the frame drawn in it.
    int shadow() const { return o_.atMap ? o_.shadow : 0; }

    // The window and its frame where the client has them; told to the window where `tell`.
    void place(xcb_window_t w, bool tell)
    {
        const AClient& client = clients_[w];
        const int s = client.frame != XCB_WINDOW_NONE ? shadow() : 0;
        const uint32_t at[] = {uint32_t(client.x - s), uint32_t(client.y - s)};
        const xcb_window_t moved = client.frame != XCB_WINDOW_NONE ? client.frame : w;
        xcb_configure_window(c_, moved, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
        if (client.frame != XCB_WINDOW_NONE) {
            const uint32_t size[] = {uint32_t(client.width + 2 * s), uint32_t(client.height + o_.title + 2 * s)};
            xcb_configure_window(c_, client.frame, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        }
        if (!tell)
            return;
        xcb_configure_notify_event_t notice{};
        notice.response_type = XCB_CONFIGURE_NOTIFY;
        notice.event = w;
        notice.window = w;
        notice.x = int16_t(client.x);
        notice.y = int16_t(client.y + (client.frame != XCB_WINDOW_NONE ? o_.title : 0));
        notice.width = uint16_t(client.width);
        notice.height = uint16_t(client.height);
        xcb_send_event(c_, 0, w, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&notice));
    }

    // One step of GP_SHAKE: every frame window down by a step, or back where it stands; the next step once the
    // server has done this one, so that the clients' requests come between the steps.
    void shake(bool down)
    {
        constexpr int kStep = 40;
        const bool going = AClock::now() < shakeUntil_;
        for (const auto& [w, client] : clients_)
            if (client.frame != XCB_WINDOW_NONE) {
                const int y = client.y - shadow() + (down && going ? kStep : 0);
                const uint32_t at[] = {uint32_t(client.x - shadow()), uint32_t(y)};
                xcb_configure_window(c_, client.frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
            }
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        if (going)
            after(0, [this, down] { shake(!down); });
    }

    // GP_MAXIMISE: maximised, or given its size back.
    void maximise(xcb_window_t w, bool staysAtTop)
    {
        AClient& client = clients_[w];
        if (client.frame == XCB_WINDOW_NONE)
            return;
        if (client.maximised) {
            makeNormal(w);
            return;
        }
        client.maximised = true;
        client.staysAtTop = staysAtTop;
        client.normalX = client.x;
        client.normalY = client.y;
        client.normalWidth = client.width;
        client.normalHeight = client.height;
        client.x = 0;
        client.y = kPanel;
        client.width = width_;
        client.height = height_ - kPanel - o_.title;
        setCardinals(w, "GP_MAXIMISED", XCB_ATOM_CARDINAL, {1});
        resize(w);
    }

    void makeNormal(xcb_window_t w)
    {
        AClient& client = clients_[w];
        client.maximised = false;
        client.width = client.normalWidth;
        client.height = client.normalHeight;
        if (!client.staysAtTop) {
            client.x = client.normalX;
            client.y = client.normalY;
        }
        xcb_delete_property(c_, w, atom("GP_MAXIMISED"));
        resize(w);
    }

    // The window takes the size its client has, and its frame the place.
    void resize(xcb_window_t w)
    {
        const AClient& client = clients_[w];
        const uint32_t size[] = {uint32_t(client.width), uint32_t(client.height)};
        xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        place(w, true);
    }

    // The top of the area the clients' top strips leave.
    int stripsBottom()
    {
        int top = 0;
        for (const auto& [w, client] : clients_) {
            const std::vector<uint32_t> strut = cardinals(w, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);
            if (strut.size() >= 4)
                top = std::max(top, int(strut[2]));
        }
        return top;
    }

    void workArea()
    {
        const int top = o_.atMap ? 0 : stripsBottom();
        setCardinals(root_, "_NET_WORKAREA", XCB_ATOM_CARDINAL,
                     {0, uint32_t(top), uint32_t(width_), uint32_t(std::max(height_ - top, 0))});
    }

    // An ordinary window is kept below every client's strip; false where it stood there already.
    bool pushDown(xcb_window_t w)
    {
        AClient& client = clients_[w];
        const int top = stripsBottom();
        if (!o_.push || client.dock || client.y >= top)
            return false;
        client.y = top;
        return true;
    }

    void listClients()
    {
        std::vector<uint32_t> list;
        for (const auto& [w, client] : clients_)
            list.push_back(w);
        setCardinals(root_, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, list);
    }

    void activate(xcb_window_t w)
    {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
        setCardinals(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {w});
    }

    void configure(const xcb_configure_request_event_t* request)
    {
        const auto found = clients_.find(request->window);
        if (found == clients_.end()) {
            // Not taken: as asked, but a place-at-map manager's move is to (S, S).
            const bool toShadow = o_.atMap && (request->value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y));
            const int x = toShadow ? o_.shadow : request->x;
            const int y = toShadow ? o_.shadow : request->y;
            const uint16_t mask = request->value_mask | (toShadow ? XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y : 0);
            std::vector<uint32_t> values;
            for (auto [flag, value] : {std::pair<uint16_t, int>{XCB_CONFIG_WINDOW_X, x},
                                       {XCB_CONFIG_WINDOW_Y, y},
                                       {XCB_CONFIG_WINDOW_WIDTH, request->width},
                                       {XCB_CONFIG_WINDOW_HEIGHT, request->height}})
                if (mask & flag)
                    values.push_back(uint32_t(value));
            xcb_configure_window(c_, request->window,
                                 mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                         XCB_CONFIG_WINDOW_HEIGHT),
                                 values.data());
            return;
        }
        AClient& client = found->second;
        // Still starting, it keeps every window as it stands, and says so.
        if (!announced_) {
            place(request->window, true);
            return;
        }
        // (Its frame's place, as configureNow takes it.)
        const int title = client.frame != XCB_WINDOW_NONE && client.staticGravity ? o_.title : 0;
        const bool moved = ((request->value_mask & XCB_CONFIG_WINDOW_X) && request->x != client.x) ||
                           ((request->value_mask & XCB_CONFIG_WINDOW_Y) && request->y - title != client.y);
        const bool keptNow = AClock::now() < client.keptUntil;
        if (moved && (client.kept > 0 || keptNow)) {
            if (!keptNow)
                --client.kept;
            place(request->window, true);
            std::fprintf(stderr, "scripted manager: kept 0x%x%s at (%d, %d)\n", request->window,
                         client.dock ? ", a dock," : "", client.x, client.y);
            return;
        }
        const bool resized = ((request->value_mask & XCB_CONFIG_WINDOW_WIDTH) && request->width != client.width) ||
                             ((request->value_mask & XCB_CONFIG_WINDOW_HEIGHT) && request->height != client.height);
        // A resize, and every request after it until it is done, is done late, in the order asked.
        if (o_.resizeAfter > 0 && (resized || client.late > 0)) {
            place(request->window, true);
            ++client.late;
            const xcb_configure_request_event_t later = *request;
            after(o_.resizeAfter, [this, later] {
                const auto found = clients_.find(later.window);
                if (found == clients_.end())
                    return;
                --found->second.late;
                configureNow(&later);
                std::fprintf(stderr, "scripted manager: configured 0x%x late\n", later.window);
            });
            return;
        }
        configureNow(request);
    }

    void configureNow(const xcb_configure_request_event_t* request)
    {
        AClient& client = clients_[request->window];
        const int title = client.frame != XCB_WINDOW_NONE && client.staticGravity ? o_.title : 0;
        if ((request->value_mask & XCB_CONFIG_WINDOW_X) && !o_.atMap)
            client.x = request->x;
        if ((request->value_mask & XCB_CONFIG_WINDOW_Y) && !o_.atMap)
            client.y = request->y - title;
        if (request->value_mask & XCB_CONFIG_WINDOW_WIDTH)
            client.width = request->width;
        if (request->value_mask & XCB_CONFIG_WINDOW_HEIGHT)
            client.height = request->height;
        const uint32_t size[] = {uint32_t(client.width), uint32_t(client.height)};
        xcb_configure_window(c_, request->window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        pushDown(request->window);
        place(request->window, true);
        revertLater(request->window);
    }

    // True once the manager is to end.
    bool handle(const xcb_generic_event_t* e)
    {
        const uint8_t type = e->response_type & 0x7f;
        const bool frameAsked = type == XCB_CLIENT_MESSAGE &&
                                reinterpret_cast<const xcb_client_message_event_t*>(e)->type ==
                                    atom("_NET_REQUEST_FRAME_EXTENTS");
        if (holding_ && (type == XCB_MAP_REQUEST || type == XCB_CONFIGURE_REQUEST || frameAsked)) {
            held_.push_back(*e);
            return false;
        }
        if (type == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<const xcb_client_message_event_t*>(e)->type == atom("GP_ANSWER") && holding_) {
            holding_ = false;
            std::fprintf(stderr, "scripted manager: answers %zu requests held\n", held_.size());
            for (const xcb_generic_event_t& request : std::exchange(held_, {}))
                handle(&request);
            return false;
        }
        switch (type) {
        case XCB_MAP_REQUEST: {
            const auto* request = reinterpret_cast<const xcb_map_request_event_t*>(e);
            if (going_) {
                std::fprintf(stderr, "scripted manager: swallowed the map of 0x%x\n", request->window);
                return true;
            }
            manage(request->window, false);
            listClients();
            return false;
        }
        case XCB_CONFIGURE_REQUEST:
            configure(reinterpret_cast<const xcb_configure_request_event_t*>(e));
            return false;
        case XCB_UNMAP_NOTIFY: {
            const auto* notice = reinterpret_cast<const xcb_unmap_notify_event_t*>(e);
            const auto found = clients_.find(notice->window);
            if (found == clients_.end())
                return false;
            // The unmap a reparent makes is the manager's own.
            if (!(e->response_type & 0x80) && found->second.ignoreUnmaps > 0) {
                --found->second.ignoreUnmaps;
                return false;
            }
            // Late, it lets go of the window as it held it when the unmap came, as a manager that answers its
            // notices in turn does: the program's unmap and its word to the root are one withdrawal, and a
            // map that comes after them is not undone by either.
            if (o_.letGoAfter > 0) {
                after(o_.letGoAfter, [this, w = notice->window, take = found->second.take] {
                    const auto held = clients_.find(w);
                    if (held == clients_.end() || held->second.take != take)
                        return;
                    unmanage(w, false);
                    std::fprintf(stderr, "scripted manager: let 0x%x go late\n", w);
                });
                return false;
            }
            unmanage(notice->window, false);
            return false;
        }
        case XCB_DESTROY_NOTIFY:
            unmanage(reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window, true);
            return false;
        case XCB_PROPERTY_NOTIFY: {
            const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (!clients_.count(notice->window) || notice->atom != atom("_NET_WM_STRUT_PARTIAL"))
                return false;
            workArea();
            for (auto& [w, client] : clients_)
                if (pushDown(w))
                    place(w, !o_.silent);
            return false;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(e);
            if (message->type == atom("_NET_ACTIVE_WINDOW") && clients_.count(message->window))
                activate(message->window);
            if (message->type == atom("GP_MAXIMISE") && clients_.count(message->window))
                maximise(message->window, message->data.data32[0] == 1);
            // A request to remove (0) or toggle (2) a maximised state of a window GP_MAXIMISE maximised.
            const auto maximised = clients_.find(message->window);
            if (message->type == atom("_NET_WM_STATE") && maximised != clients_.end() && maximised->second.maximised &&
                (message->data.data32[0] == 0 || message->data.data32[0] == 2) &&
                (message->data.data32[1] == atom("_NET_WM_STATE_MAXIMIZED_VERT") ||
                 message->data.data32[1] == atom("_NET_WM_STATE_MAXIMIZED_HORZ") ||
                 message->data.data32[2] == atom("_NET_WM_STATE_MAXIMIZED_VERT") ||
                 message->data.data32[2] == atom("_NET_WM_STATE_MAXIMIZED_HORZ")))
                makeNormal(message->window);
            if (message->type == atom("GP_SHAKE")) {
                shakeUntil_ = AClock::now() + std::chrono::milliseconds(message->data.data32[0]);
                shake(true);
            }
            if (message->type == atom("GP_MOVE_DIALOGS")) {
                dialogsMovedAfter_ = int(message->data.data32[0]);
                dialogsMovedTo_ = {int32_t(message->data.data32[1]), int32_t(message->data.data32[2])};
            }
            if (message->type == atom("GP_CENTRE_DOCKS")) {
                for (auto& [w, client] : clients_)
                    if (client.dock) {
                        client.y = (height_ - client.height) / 2;
                        client.kept = o_.keepPlaces;
                        place(w, !o_.silent);
                    }
                std::fprintf(stderr, "scripted manager: centred the docks\n");
            }
            if (message->type == atom("GP_ANSWER_FRAMES"))
                o_.unansweredFrames = message->data.data32[0] == 0;
            if (message->type == atom("GP_EXTENTS_AFTER"))
                o_.extentsAfter = int(message->data.data32[0]);
            // The frame a window is to get: a title bar (a dock gets none, but its type is read at its map).
            if (message->type == atom("_NET_REQUEST_FRAME_EXTENTS") && !o_.unansweredFrames)
                setCardinals(message->window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {0, 0, uint32_t(o_.title), 0});
            return false;
        }
        case XCB_SELECTION_CLEAR:
            // Replaced: it ends at once, or stays until it has swallowed a request to map.
            if (!o_.swallow) {
                if (o_.endLate > 0) {
                    poll(nullptr, 0, o_.endLate);
                    std::fprintf(stderr, "scripted manager: ended late\n");
                }
                return true;
            }
            going_ = true;
            return false;
        default:
            return false;
        }
    }

    xcb_connection_t* c_;
    AOptions o_;
    xcb_window_t root_ = XCB_WINDOW_NONE, check_ = XCB_WINDOW_NONE;
    int width_ = 0, height_ = 0;
    std::map<xcb_window_t, AClient> clients_;
    int takes_ = 0;
    // --revert-after: the sizes of the windows it found on the screen as it took them; the revert is queued.
    std::map<xcb_window_t, std::pair<int, int>> takenSizes_;
    bool revertQueued_ = false;
    bool going_ = false;
    bool announced_ = false;
    std::vector<std::pair<AClock::time_point, std::function<void()>>> later_;
    bool holding_ = o_.hold;
    // GP_MOVE_DIALOGS: how long after framing a dialog it moves its frame, and where to.
    int dialogsMovedAfter_ = 0;
    std::pair<int, int> dialogsMovedTo_;
    // Until when GP_SHAKE moves the frame windows.
    AClock::time_point shakeUntil_;
    std::vector<xcb_generic_event_t> held_;
};

} // namespace

int main(int argc, char** argv)
{
    AOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--name" && i + 1 < argc)
            options.name = argv[++i];
        else if (word == "--dock")
            options.dock = true;
        else if (word == "--replace")
            options.replace = true;
        else if (word == "--swallow-while-going")
            options.swallow = true;
        else if (word == "--centre-docks")
            options.centre = true;
        else if (word == "--push-down")
            options.push = true;
        else if (word == "--silent")
            options.silent = true;
        else if (word == "--keep-places" && i + 1 < argc)
            options.keepPlaces = std::atoi(argv[++i]);
        else if (word == "--keep-places-for" && i + 1 < argc)
            options.keepPlacesFor = std::atoi(argv[++i]);
        else if (word == "--drop" && i + 1 < argc)
            options.drop = std::atoi(argv[++i]);
        else if (word == "--title" && i + 1 < argc)
            options.title = std::atoi(argv[++i]);
        else if (word == "--extents-after" && i + 1 < argc)
            options.extentsAfter = std::atoi(argv[++i]);
        else if (word == "--announce-after" && i + 1 < argc)
            options.announceAfter = std::atoi(argv[++i]);
        else if (word == "--resize-after" && i + 1 < argc)
            options.resizeAfter = std::atoi(argv[++i]);
        else if (word == "--let-go-after" && i + 1 < argc)
            options.letGoAfter = std::atoi(argv[++i]);
        else if (word == "--end-late" && i + 1 < argc)
            options.endLate = std::atoi(argv[++i]);
        else if (word == "--revert-after" && i + 1 < argc)
            options.revertAfter = std::atoi(argv[++i]);
        else if (word == "--drop-keys-after" && i + 1 < argc)
            options.dropKeysAfter = std::atoi(argv[++i]);
        else if (word == "--place-at-map" && i + 1 < argc) {
            options.atMap = true;
            options.shadow = std::atoi(argv[++i]);
        } else if (word == "--hold")
            options.hold = true;
        else if (word == "--unanswered-frames")
            options.unansweredFrames = true;
        else if (word == "--unlisted-frame-request")
            options.unlistedFrameRequest = options.unansweredFrames = true;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "scripted manager: no display\n");
        return 1;
    }
    AManager manager(c, options);
    if (!manager.Start()) {
        std::fprintf(stderr, "scripted manager: the screen could not be taken\n");
        return 1;
    }
    manager.Run();
    xcb_disconnect(c);
    return 0;
}
