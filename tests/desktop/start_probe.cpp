// Watches the program's windows as it starts and tells each moment a user would see one stand wrong: it
// reads their frames from the X server every 50 ms (by default) and reports each wrong state with its span.
//   start_probe [--every ms] [--seconds s] [--bar-top y] [--shadow px] [--framed-at-corner 1]
//               [--paint-within s]
//               -- program [arguments...]
//   start_probe [options] --pid process
// The first form starts the program (on $DISPLAY, with this environment) and ends it once done; the second
// watches a program that runs already, and leaves it running. Sampling goes on until `--seconds` (10) after
// the program's first window is mapped (at most a minute more while none is).
// Wrong states, each per window:
// - the bar's frame not at the top (`--bar-top`, 0 by default: a desktop's panel may stand above it);
// - a picture's frame over the bar's (the pictures are the program's normal windows other than the bar);
// - a window of the program mapped smaller than 50 x 50 (its inside, or the frame a manager clips it to,
//   less than 50 each way);
// - a window left unpainted a second after its map (`--paint-within`: a slower build may be given more; a
//   line across its middle and one down it, where no other window of the program's covers them, all black in
//   every sample since the map).
// A frame is the one the manager announces (_NET_FRAME_EXTENTS) or the manager's window that holds the
// program's among the root's children, less the shadow where that reaches past what the manager draws (a
// window of the manager's of a single pixel is not drawn yet, whatever frame it announced already, nor a
// window a manager that announces frames holds before it announced its frame: the window is passed over
// then).
// `--framed-at-corner 1`: the manager makes each frame window at the screen's corner and moves it to its
// window's place only once its compositor shows the window (weston's X window manager), so a picture whose
// frame window has stood nowhere else yet is not on the screen: it is passed over until its frame window first
// leaves the corner. Sampling goes on while one waits there (at most `--seconds` more), and a picture still
// waiting at the end is reported.
// Exit status: 0 nothing wrong, 1 a wrong state seen, 2 a usage or connection fault, 3 no window mapped.
#include "support/x_frames.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool Meet(const ARect& a, const ARect& b)
{
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

bool Holds(const ARect& r, int x, int y)
{
    return x >= r.left && x < r.right() && y >= r.top && y < r.bottom();
}

class AServer {
public:
    explicit AServer(xcb_connection_t* c) : c_(c), root_(xcb_setup_roots_iterator(xcb_get_setup(c)).data->root) {}

    xcb_atom_t Atom(const char* name) { return XAtom(c_, name); }

    std::vector<uint32_t> Values(xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
    {
        return XValues(c_, w, property, type);
    }

    std::string Title(xcb_window_t w)
    {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, Atom("_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        std::string title;
        if (reply && reply->format == 8)
            title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         size_t(xcb_get_property_value_length(reply)));
        std::free(reply);
        return title;
    }

    std::vector<AFoundWindow> WindowsOf(pid_t pid) { return XWindowsOf(c_, root_, pid); }

    // Where a window stands: its frame, its inside, the window that holds it among the root's children, and
    // whether a frame was announced for it.
    struct APlaced {
        std::optional<ARect> frame, inside, holder;
        bool announced = false;
        bool operator==(const APlaced&) const = default;
    };

    // The manager may move or size its windows between the requests that read one: they are read until two
    // readings in a row agree (a few times at most; nothing where they never do, the window still moving).
    std::optional<APlaced> Placed(xcb_window_t w, int shadow)
    {
        auto read = [&] {
            const std::optional<AHolder> holder = XHolder(c_, root_, w);
            return APlaced{XFrame(c_, root_, w, shadow), XInside(c_, root_, w),
                           holder ? std::optional<ARect>(holder->bounds) : std::nullopt,
                           Values(w, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL).size() == 4};
        };
        APlaced last = read();
        for (int i = 0; i < 5; ++i) {
            APlaced again = read();
            if (again == last)
                return last;
            last = std::move(again);
        }
        return std::nullopt;
    }

    // Whether anything of the window is painted: a line across its middle and one down it, where no other
    // window covers them. Nothing where all of both is covered.
    std::optional<bool> Painted(xcb_window_t w, const ARect& inside, const std::vector<ARect>& others)
    {
        const ARect across{0, inside.height / 2, inside.width, 1};
        const ARect down{inside.width / 2, 0, 1, inside.height};
        int seen = 0;
        bool painted = false;
        for (const ARect& line : {across, down}) {
            auto* image = xcb_get_image_reply(
                c_,
                xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(line.left), int16_t(line.top),
                              uint16_t(line.width), uint16_t(line.height), ~0u),
                nullptr);
            const int pixels = line.width * line.height;
            if (image && xcb_get_image_data_length(image) >= 4 * pixels) {
                const uint8_t* data = xcb_get_image_data(image);
                for (int i = 0; i < pixels; ++i) {
                    const int x = inside.left + line.left + (line.width > 1 ? i : 0);
                    const int y = inside.top + line.top + (line.width > 1 ? 0 : i);
                    if (std::any_of(others.begin(), others.end(), [&](const ARect& o) { return Holds(o, x, y); }))
                        continue;
                    ++seen;
                    painted = painted || (data[4 * i] | data[4 * i + 1] | data[4 * i + 2]) != 0;
                }
            }
            std::free(image);
        }
        return seen ? std::optional<bool>(painted) : std::nullopt;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
};

struct AOptions {
    int everyMs = 50;
    double seconds = 10;
    int barTop = 0;
    int shadow = 0;
    bool framedAtCorner = false;
    double paintWithin = 1;
    pid_t pid = -1;
    std::vector<char*> command;
};

bool Number(const char* text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return text && *text && end && *end == '\0';
}

std::optional<AOptions> Parse(int argc, char** argv)
{
    AOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") {
            o.command.assign(argv + i + 1, argv + argc);
            if (!o.command.empty())
                o.command.push_back(nullptr);
            break;
        }
        long value = 0;
        if (i + 1 >= argc || !Number(argv[i + 1], value) || value < 0)
            return std::nullopt;
        ++i;
        if (word == "--every" && value > 0)
            o.everyMs = int(value);
        else if (word == "--seconds")
            o.seconds = double(value);
        else if (word == "--bar-top")
            o.barTop = int(value);
        else if (word == "--shadow")
            o.shadow = int(value);
        else if (word == "--framed-at-corner" && value <= 1)
            o.framedAtCorner = value == 1;
        else if (word == "--paint-within" && value > 0)
            o.paintWithin = double(value);
        else if (word == "--pid" && value > 0)
            o.pid = pid_t(value);
        else
            return std::nullopt;
    }
    if ((o.pid > 0) == !o.command.empty())
        return std::nullopt;
    return o;
}

// One wrong state of one window, from the first sample that showed it to the first that did not.
struct ASpan {
    std::string what;
    double from = 0, to = 0;
    int samples = 0;
    bool open = true;
};

} // namespace

int main(int argc, char** argv)
{
    const std::optional<AOptions> options = Parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: start_probe [--every ms] [--seconds s] [--bar-top y] [--shadow px] "
                             "[--framed-at-corner 1] [--paint-within s] (-- program [arguments...] | --pid process)\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "start_probe: no X server at DISPLAY\n");
        return 2;
    }
    AServer server(c);
    const xcb_atom_t typeAtom = server.Atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normalType = server.Atom("_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t extentsAtom = server.Atom("_NET_FRAME_EXTENTS");
    const xcb_atom_t supportedAtom = server.Atom("_NET_SUPPORTED");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    const Clock::time_point start = Clock::now();
    pid_t pid = options->pid;
    if (pid < 0) {
        pid = fork();
        if (pid == 0) {
            execvp(options->command[0], options->command.data());
            std::perror(options->command[0]);
            _exit(127);
        }
        if (pid < 0) {
            std::perror("start_probe");
            return 2;
        }
    }
    auto since = [&](Clock::time_point t) { return std::chrono::duration<double>(t - start).count(); };

    std::map<xcb_window_t, double> firstMapped;
    // Since when each window has been mapped (it was not in the sample before), and whether it was painted
    // since.
    std::map<xcb_window_t, double> mappedSince;
    std::map<xcb_window_t, bool> paintedSinceMap;
    std::map<xcb_window_t, std::string> names;
    // The spans by window and kind of wrong state; the open one last.
    std::map<std::pair<xcb_window_t, int>, std::vector<ASpan>> spans;
    int samples = 0;
    std::optional<double> anyMapped;
    // --framed-at-corner: since when each picture's frame window has waited at the corner, the pictures whose
    // frame window has left it, and those waiting in the last sample.
    std::map<xcb_window_t, double> atCorner;
    std::set<xcb_window_t> placed, waiting;
    bool ended = false;
    for (;;) {
        const Clock::time_point now = Clock::now();
        const double t = since(now);
        if ((anyMapped && t > *anyMapped + options->seconds * (waiting.empty() ? 1 : 2)) ||
            (!anyMapped && t > options->seconds + 60))
            break;
        waiting.clear();
        if (options->pid < 0 && waitpid(pid, nullptr, WNOHANG) == pid) {
            ended = true;
            break;
        }
        ++samples;
        struct AWindow {
            xcb_window_t id;
            ARect frame, inside;
            bool bar = false, picture = false;
        };
        std::vector<AWindow> windows;
        std::map<xcb_window_t, double> stillMapped;
        const std::vector<uint32_t> supported = server.Values(root, supportedAtom, XCB_ATOM_ATOM);
        const bool announces = std::find(supported.begin(), supported.end(), extentsAtom) != supported.end();
        for (const AFoundWindow& f : server.WindowsOf(pid)) {
            if (f.overrideRedirect)
                continue;
            const std::optional<AServer::APlaced> read = server.Placed(f.id, options->shadow);
            if (!read)
                continue;
            const auto& [frame, inside, holder, announced] = *read;
            // A manager's window of a pixel is one it made and has not sized yet (a manager may map it so, and
            // announce its frame, before it places it: kwin), and a manager that announces frames has not
            // done framing a window it has not announced one for: neither shows it yet.
            auto pixel = [](const ARect& r) { return r.width <= 1 && r.height <= 1; };
            const bool framing = announces && !(frame == inside) && !announced;
            if (!frame || !inside || !holder || pixel(*frame) || pixel(*holder) || framing)
                continue;
            AWindow w{f.id, *frame, *inside};
            const std::string title = server.Title(f.id);
            w.bar = title.rfind("Vorenta Glimmerpress", 0) == 0;
            const std::vector<uint32_t> type = server.Values(f.id, typeAtom, XCB_ATOM_ATOM);
            w.picture = !w.bar && (type.empty() || type[0] == normalType);
            names[f.id] = title;
            if (options->framedAtCorner && w.picture && !placed.count(f.id) && !(*frame == *inside)) {
                if (frame->left == options->shadow && frame->top == options->shadow) {
                    atCorner.emplace(f.id, t);
                    waiting.insert(f.id);
                    continue;
                }
                placed.insert(f.id);
                atCorner.erase(f.id);
            }
            firstMapped.emplace(f.id, t);
            if (!mappedSince.count(f.id))
                paintedSinceMap[f.id] = false;
            stillMapped[f.id] = mappedSince.count(f.id) ? mappedSince[f.id] : t;
            if (!anyMapped)
                anyMapped = t;
            windows.push_back(w);
        }
        mappedSince = std::move(stillMapped);
        const AWindow* bar = nullptr;
        for (const AWindow& w : windows)
            if (w.bar)
                bar = &w;
        std::map<std::pair<xcb_window_t, int>, std::string> wrong;
        for (const AWindow& w : windows) {
            if (w.bar && w.frame.top != options->barTop)
                wrong[{w.id, 0}] = "the bar's frame " + Text(w.frame) + " not at the top (" +
                                   std::to_string(options->barTop) + ")";
            if (w.picture && bar && Meet(w.frame, bar->frame))
                wrong[{w.id, 1}] = "a picture's frame " + Text(w.frame) + " over the bar's " + Text(bar->frame);
            if (w.inside.width < 50 && w.inside.height < 50)
                wrong[{w.id, 2}] = "mapped at " + Text(w.inside) + ", smaller than 50 x 50";
            else if (w.frame.width < 50 && w.frame.height < 50)
                wrong[{w.id, 2}] = "framed at " + Text(w.frame) + ", smaller than 50 x 50";
            if (!paintedSinceMap[w.id]) {
                std::vector<ARect> others;
                for (const AWindow& o : windows)
                    if (o.id != w.id)
                        others.push_back(o.frame);
                const std::optional<bool> painted = server.Painted(w.id, w.inside, others);
                paintedSinceMap[w.id] = painted == true;
                if (painted == false && t - mappedSince[w.id] > options->paintWithin)
                    wrong[{w.id, 3}] = "unpainted at " + Text(w.inside) + " more than " +
                                       std::to_string(int(options->paintWithin)) + " s after its map";
            }
        }
        for (auto& [key, list] : spans)
            if (!list.empty() && list.back().open && !wrong.count(key)) {
                list.back().open = false;
                list.back().to = t;
            }
        for (const auto& [key, what] : wrong) {
            std::vector<ASpan>& list = spans[key];
            if (list.empty() || !list.back().open)
                list.push_back({what, t, t, 0, true});
            list.back().to = t;
            ++list.back().samples;
        }
        std::this_thread::sleep_until(now + std::chrono::milliseconds(options->everyMs));
    }
    const double end = since(Clock::now());

    int count = 0;
    for (xcb_window_t id : waiting) {
        ++count;
        std::printf("start_probe: 0x%x \"%s\": framed at the screen's corner from %.2f s to the end, never placed\n",
                    id, names[id].c_str(), atCorner[id]);
    }
    for (const auto& [key, list] : spans)
        for (const ASpan& s : list) {
            ++count;
            char until[32] = "the end";
            if (!s.open)
                std::snprintf(until, sizeof until, "%.2f s", s.to);
            std::printf("start_probe: 0x%x \"%s\" (mapped at %.2f s): %s, from %.2f s to %s (%d samples)\n",
                        key.first, names[key.first].c_str(), firstMapped[key.first], s.what.c_str(), s.from, until,
                        s.samples);
        }
    std::printf("start_probe: %d wrong state%s in %d samples over %.1f s of %zu windows%s\n", count,
                count == 1 ? "" : "s", samples, end, firstMapped.size(), ended ? " (the program ended)" : "");
    if (options->pid < 0 && !ended) {
        kill(pid, SIGTERM);
        bool reaped = false;
        for (int i = 0; i < 100 && !reaped; ++i) {
            reaped = waitpid(pid, nullptr, WNOHANG) == pid;
            if (!reaped)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!reaped) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    xcb_disconnect(c);
    if (!anyMapped)
        return 3;
    return count ? 1 : 0;
}
