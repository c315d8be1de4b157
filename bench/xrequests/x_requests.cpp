// Counts what X events cost a program: the requests it sends the X server and the processor time it
// spends, for mouse moves over its main window (the editor's picture), for changes of a root-window
// property, for the keyboard focus given to that window and taken away, for another program's windows
// opening and closing (each a change of the manager's list of clients), and for copies by another program
// (and how soon it asks what the clipboard holds then), beside any other program measured the same way (a
// bare Qt window as the yardstick). Starts an X server of its own (Xvfb) with openbox on it, then each
// program in turn, alone on the screen.
//   x_requests [--moves n] [--changes n] [--focus n] [--windows n] [--copies n] [--rate per-second] name=command...
//              [-- arguments]
// Each name=command is one program to measure ("bare=build/bench/startup_bare_window"); the words after
// "--" are given to every program whose name is not "bare" (the editor's picture files). The requests are
// read from the server itself (its RECORD extension) for every connection of the program's process (found
// by its X-Resource extension), the events delivered to those connections likewise.
#include "support/x_server.h"
#include "support/x_values.h"

#include <xcb/record.h>
#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The names of the core requests (1..127) that a toolkit sends while it handles events; others by number.
std::string CoreName(int major)
{
    static const std::map<int, const char*> names{
        {1, "CreateWindow"},      {2, "ChangeWindowAttributes"}, {3, "GetWindowAttributes"}, {8, "MapWindow"},
        {10, "UnmapWindow"},      {12, "ConfigureWindow"},       {14, "GetGeometry"},        {15, "QueryTree"},
        {16, "InternAtom"},       {17, "GetAtomName"},           {18, "ChangeProperty"},     {19, "DeleteProperty"},
        {20, "GetProperty"},      {22, "SetSelectionOwner"},     {23, "GetSelectionOwner"},  {24, "ConvertSelection"},
        {25, "SendEvent"},        {26, "GrabPointer"},           {27, "UngrabPointer"},      {36, "GrabServer"},
        {37, "UngrabServer"},     {38, "QueryPointer"},          {40, "TranslateCoordinates"}, {42, "SetInputFocus"},
        {43, "GetInputFocus"},    {53, "CreatePixmap"},          {54, "FreePixmap"},         {55, "CreateGC"},
        {56, "ChangeGC"},         {60, "FreeGC"},                {61, "ClearArea"},          {62, "CopyArea"},
        {72, "PutImage"},         {73, "GetImage"},              {93, "CreateCursor"},       {95, "FreeCursor"},
        {98, "QueryExtension"},   {104, "Bell"},                 {119, "GetModifierMapping"}, {127, "NoOperation"},
    };
    const auto it = names.find(major);
    return it != names.end() ? it->second : "core " + std::to_string(major);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    return XAtom(c, name);
}

xcb_window_t Root(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

std::vector<uint32_t> Cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    return XValues(c, window, property, type);
}

// The major opcodes of the server's extensions, by name.
std::map<int, std::string> Extensions(xcb_connection_t* c)
{
    std::map<int, std::string> names;
    auto* list = xcb_list_extensions_reply(c, xcb_list_extensions(c), nullptr);
    if (!list)
        return names;
    for (auto it = xcb_list_extensions_names_iterator(list); it.rem; xcb_str_next(&it)) {
        const std::string name(xcb_str_name(it.data), xcb_str_name_length(it.data));
        auto* ext = xcb_query_extension_reply(c, xcb_query_extension(c, uint16_t(name.size()), name.c_str()), nullptr);
        if (ext && ext->present)
            names[ext->major_opcode] = name;
        std::free(ext);
    }
    std::free(list);
    return names;
}

// What the server recorded of the measured connections.
struct ATally {
    long requests = 0;
    long events = 0;
    std::map<std::pair<int, int>, long> kinds; // (major, minor or -1) -> requests
};

// Records every request of the given clients and every event delivered to them, on a connection of its
// own that the server streams the record to.
class ARecorder {
public:
    ARecorder(const std::string& display, const std::vector<uint32_t>& clients)
    {
        control_ = xcb_connect(display.c_str(), nullptr);
        data_ = xcb_connect(display.c_str(), nullptr);
        auto* version = xcb_record_query_version_reply(control_, xcb_record_query_version(control_, 1, 13), nullptr);
        ok_ = version != nullptr;
        std::free(version);
        if (!ok_)
            return;
        context_ = xcb_generate_id(control_);
        xcb_record_range_t range{};
        range.core_requests = {1, 127};
        range.ext_requests = {{128, 255}, {0, 65535}};
        range.delivered_events = {2, 255};
        std::vector<xcb_record_client_spec_t> specs(clients.begin(), clients.end());
        const xcb_void_cookie_t created = xcb_record_create_context_checked(
            control_, context_, 0, uint32_t(specs.size()), 1, specs.data(), &range);
        xcb_generic_error_t* error = xcb_request_check(control_, created);
        ok_ = !error;
        std::free(error);
        if (!ok_)
            return;
        const xcb_record_enable_context_cookie_t cookie = xcb_record_enable_context(data_, context_);
        xcb_flush(data_);
        reader_ = std::thread([this, cookie] { Read(cookie); });
    }
    ~ARecorder()
    {
        if (reader_.joinable()) {
            xcb_record_disable_context(control_, context_);
            xcb_flush(control_);
            reader_.join();
            xcb_record_free_context(control_, context_);
            xcb_flush(control_);
        }
        xcb_disconnect(data_);
        xcb_disconnect(control_);
    }
    ARecorder(const ARecorder&) = delete;
    ARecorder& operator=(const ARecorder&) = delete;

    bool Ok() const { return ok_; }
    ATally Tally()
    {
        // A round trip first, so that the server has sent on what it recorded before (the reader may still be
        // a moment behind: WaitQuiet's quiet time covers that).
        std::free(xcb_get_input_focus_reply(control_, xcb_get_input_focus(control_), nullptr));
        std::lock_guard<std::mutex> lock(mutex_);
        return tally_;
    }
    // Waits until the clients have sent nothing for the quiet time (at most the limit): they have handled
    // what they were given. waitUntil passes the time (serving what the clients ask meanwhile).
    template <class WaitUntil>
    void WaitQuiet(WaitUntil waitUntil, std::chrono::milliseconds quiet = 300ms, std::chrono::seconds limit = 20s)
    {
        const auto end = Clock::now() + limit;
        long last = Tally().requests;
        auto since = Clock::now();
        while (Clock::now() < end && Clock::now() - since < quiet) {
            waitUntil(Clock::now() + 20ms);
            const long now = Tally().requests;
            if (now != last) {
                last = now;
                since = Clock::now();
            }
        }
    }

private:
    void Read(xcb_record_enable_context_cookie_t cookie)
    {
        for (;;) {
            xcb_record_enable_context_reply_t* reply = xcb_record_enable_context_reply(data_, cookie, nullptr);
            if (!reply)
                return;
            const uint8_t category = reply->category;
            const uint8_t* p = xcb_record_enable_context_data(reply);
            const int length = xcb_record_enable_context_data_length(reply);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (category == 1) // from a client: its requests
                    CountRequests(p, length, reply->client_swapped);
                else if (category == 0) // from the server: events
                    CountEvents(p, length);
            }
            std::free(reply);
            if (category == 5) // end of data
                return;
        }
    }
    static uint32_t Word32(const uint8_t* p, bool swapped)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return swapped ? __builtin_bswap32(v) : v;
    }
    void CountRequests(const uint8_t* p, int length, bool swapped)
    {
        for (int at = 0; at + 4 <= length;) {
            uint16_t words;
            std::memcpy(&words, p + at + 2, 2);
            if (swapped)
                words = __builtin_bswap16(words);
            // A big request gives its length in the next word.
            const long size = words ? 4L * words : (at + 8 <= length ? 4L * Word32(p + at + 4, swapped) : 0);
            if (size < 4)
                break;
            const int major = p[at];
            ++tally_.requests;
            ++tally_.kinds[{major, major >= 128 ? p[at + 1] : -1}];
            at += int(size);
        }
    }
    void CountEvents(const uint8_t* p, int length)
    {
        for (int at = 0; at + 32 <= length;) {
            const int type = p[at] & 0x7F;
            // Generic events carry more than 32 bytes, as do replies.
            const long size = type == 35 || type == 1 ? 32 + 4L * Word32(p + at + 4, false) : 32;
            if (type >= 2)
                ++tally_.events;
            at += int(size);
        }
    }

    xcb_connection_t* control_ = nullptr;
    xcb_connection_t* data_ = nullptr;
    xcb_record_context_t context_ = 0;
    bool ok_ = false;
    std::thread reader_;
    std::mutex mutex_;
    ATally tally_;
};

// Another program that copies: it takes the clipboard with a window of its own, offering a picture
// (image/png), and answers the question what it offers; the picture itself it never gives. Notes how long
// after each copy the measured program asked.
class ACopier {
public:
    explicit ACopier(xcb_connection_t* c) : c_(c)
    {
        window_ = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, Root(c), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard_ = Atom(c, "CLIPBOARD");
        targets_ = Atom(c, "TARGETS");
        png_ = Atom(c, "image/png");
    }
    // The clipboard is left empty for the next program, which would wait for answers no one gives.
    ~ACopier()
    {
        xcb_set_selection_owner(c_, XCB_NONE, clipboard_, XCB_CURRENT_TIME);
        xcb_destroy_window(c_, window_);
        xcb_flush(c_);
    }
    ACopier(const ACopier&) = delete;
    ACopier& operator=(const ACopier&) = delete;
    void Copy()
    {
        xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
        copied_ = Clock::now();
        answered_ = false;
    }
    // Passes the time until then, answering the requests for the clipboard's content.
    void WaitUntil(Clock::time_point then)
    {
        xcb_flush(c_);
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                if ((e->response_type & 0x7F) == XCB_SELECTION_REQUEST)
                    Answer(*reinterpret_cast<xcb_selection_request_event_t*>(e));
                std::free(e);
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(then - Clock::now()).count();
            if (left <= 0)
                return;
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&fd, 1, int(left));
        }
    }
    // The delays of the first questions after each copy, in milliseconds.
    std::vector<double> delays;

private:
    void Answer(const xcb_selection_request_event_t& request)
    {
        if (!answered_) {
            delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - copied_).count());
            answered_ = true;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = XCB_ATOM_NONE;
        if (request.target == targets_ && request.property != XCB_ATOM_NONE) {
            const xcb_atom_t offered[] = {targets_, png_};
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM, 32, 2,
                                offered);
            notify.property = request.property;
        }
        xcb_send_event(c_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(c_);
    }

    xcb_connection_t* c_;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = 0, targets_ = 0, png_ = 0;
    Clock::time_point copied_;
    bool answered_ = true;
};

// The connections of a process, as the server's X-Resource extension knows them (their resource bases).
std::vector<uint32_t> ClientsOf(xcb_connection_t* c, pid_t pid)
{
    xcb_res_client_id_spec_t all{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto* reply = xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &all), nullptr);
    std::vector<uint32_t> clients;
    if (!reply)
        return clients;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem; xcb_res_client_id_value_next(&it)) {
        const uint32_t* value = xcb_res_client_id_value_value(it.data);
        if (xcb_res_client_id_value_value_length(it.data) >= 1 && value[0] == uint32_t(pid))
            clients.push_back(it.data->spec.client);
    }
    std::free(reply);
    return clients;
}

struct AWindow {
    xcb_window_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// The process's managed windows (the window manager's client list), the one with the most room both ways
// first.
std::vector<AWindow> WindowsOf(xcb_connection_t* c, pid_t pid)
{
    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
    std::vector<AWindow> windows;
    for (const uint32_t w : Cardinals(c, Root(c), Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        const std::vector<uint32_t> owner = Cardinals(c, w, pidAtom, XCB_ATOM_CARDINAL);
        if (owner.empty() || owner[0] != uint32_t(pid))
            continue;
        auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, Root(c), 0, 0), nullptr);
        if (g && at)
            windows.push_back({w, at->dst_x, at->dst_y, g->width, g->height});
        std::free(g);
        std::free(at);
    }
    // The editor's picture window before its bar, which is wider but much lower.
    std::sort(windows.begin(), windows.end(), [](const AWindow& a, const AWindow& b) {
        return std::min(a.width, a.height) > std::min(b.width, b.height);
    });
    return windows;
}

double CpuSeconds(pid_t pid)
{
    clockid_t clock;
    timespec t{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0)
        return 0;
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

struct AOptions {
    int moves = 400;
    int changes = 200;
    int copies = 20;
    int focus = 100;
    int windows = 100;
    int rate = 100;
};

struct AResult {
    std::string stimulus;
    int count = 0; // stimuli given; 0 while the program is left alone
    ATally tally;
    double cpu = 0;
    double seconds = 0;
};

// Gives the stimulus count times at the rate, then waits until the program has handled it; what the
// program sent and spent meanwhile.
template <class Stimulus>
AResult Measure(const std::string& what, int count, int rate, pid_t pid, ARecorder& recorder, ACopier& copier,
                Stimulus stimulus)
{
    auto waitUntil = [&](Clock::time_point then) { copier.WaitUntil(then); };
    recorder.WaitQuiet(waitUntil);
    const ATally before = recorder.Tally();
    const double cpu = CpuSeconds(pid);
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        copier.WaitUntil(start + i * std::chrono::microseconds(1000000 / rate));
        stimulus(i);
    }
    recorder.WaitQuiet(waitUntil);
    AResult r{what, count, recorder.Tally(), CpuSeconds(pid) - cpu,
              std::chrono::duration<double>(Clock::now() - start).count()};
    r.tally.requests -= before.requests;
    r.tally.events -= before.events;
    for (const auto& [kind, n] : before.kinds)
        r.tally.kinds[kind] -= n;
    return r;
}

void Print(const std::string& program, const AResult& r, const std::map<int, std::string>& extensions)
{
    char perStimulus[32] = "-";
    if (r.count)
        std::snprintf(perStimulus, sizeof perStimulus, "%.2f", double(r.tally.requests) / r.count);
    std::printf("%-12s %-22s %7ld %9ld %9s %9.2f %8.3f %9.2f\n", program.c_str(), r.stimulus.c_str(), r.tally.events,
                r.tally.requests, perStimulus, r.tally.events ? double(r.tally.requests) / r.tally.events : 0.0,
                r.cpu, r.seconds > 0 ? 100 * r.cpu / r.seconds : 0.0);
    std::vector<std::pair<long, std::pair<int, int>>> kinds;
    for (const auto& [kind, n] : r.tally.kinds)
        if (n > 0)
            kinds.push_back({n, kind});
    std::sort(kinds.rbegin(), kinds.rend());
    std::string line;
    for (size_t i = 0; i < kinds.size() && i < 6; ++i) {
        const auto [major, minor] = kinds[i].second;
        const std::string extension =
            extensions.count(major) ? extensions.at(major) : "ext " + std::to_string(major);
        const std::string name = major < 128 ? CoreName(major) : extension + ":" + std::to_string(minor);
        char count[32];
        std::snprintf(count, sizeof count, " %.2f", double(kinds[i].first) / std::max(r.count, 1));
        line += (line.empty() ? "" : ", ") + name + count;
    }
    if (!line.empty())
        std::printf("%-12s   %s: %s\n", "", r.count ? "per stimulus" : "in all", line.c_str());
}

// Gives the running program each stimulus in turn and prints what it cost.
void Stimulate(const std::string& name, const std::vector<AWindow>& windows, pid_t pid, ARecorder& recorder,
               xcb_connection_t* c, const AOptions& options, const std::map<int, std::string>& extensions)
{
    const AWindow& w = windows.front();
    // A path inside the middle of the window, every step a few pixels from the last.
    const int spanX = std::min(200, w.width - 20);
    const int spanY = std::min(200, w.height - 20);
    const int left = w.x + (w.width - spanX) / 2;
    const int top = w.y + (w.height - spanY) / 2;
    auto moveTo = [&](int i) {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, Root(c), int16_t(left + (i * 7) % spanX),
                            int16_t(top + (i * 5) % spanY), 0);
    };
    moveTo(0);
    const xcb_atom_t property = Atom(c, "_GP_X_REQUESTS");
    ACopier copier(c);
    // Two seconds alone: what the program does by itself.
    AResult idle = Measure("left alone 2 s", options.rate * 2, options.rate, pid, recorder, copier, [](int) {});
    idle.count = 0;
    const AResult moves = Measure(std::to_string(options.moves) + " mouse moves", options.moves, options.rate,
                                  pid, recorder, copier, [&](int i) { moveTo(i + 1); });
    const AResult changes = Measure(std::to_string(options.changes) + " root properties", options.changes,
                                    options.rate, pid, recorder, copier, [&](int i) {
                                        const uint32_t value = uint32_t(i);
                                        xcb_change_property(c, XCB_PROP_MODE_REPLACE, Root(c), property,
                                                            XCB_ATOM_CARDINAL, 32, 1, &value);
                                    });
    // The keyboard focus given to the window and taken away again, twenty times a second.
    const AResult focus = Measure(std::to_string(options.focus) + " focus changes", options.focus, 20, pid,
                                  recorder, copier, [&](int i) {
                                      xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, i % 2 ? XCB_NONE : w.id,
                                                          XCB_CURRENT_TIME);
                                  });
    // Another program's window opened and closed again, ten times a second: each one changes the manager's
    // list of clients.
    xcb_window_t elsewhere = XCB_WINDOW_NONE;
    const AResult opened = Measure(std::to_string(options.windows) + " windows elsewhere", options.windows, 10, pid,
                                   recorder, copier, [&](int i) {
                                       if (i % 2) {
                                           xcb_destroy_window(c, elsewhere);
                                           return;
                                       }
                                       elsewhere = xcb_generate_id(c);
                                       xcb_create_window(c, XCB_COPY_FROM_PARENT, elsewhere, Root(c), 600, 300, 200,
                                                         150, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                                         XCB_COPY_FROM_PARENT, 0, nullptr);
                                       xcb_map_window(c, elsewhere);
                                   });
    if (options.windows % 2)
        xcb_destroy_window(c, elsewhere);
    // Copies ten a second: each one answered before the next.
    const AResult copies = Measure(std::to_string(options.copies) + " copies elsewhere", options.copies, 10, pid,
                                   recorder, copier, [&](int) { copier.Copy(); });
    std::printf("%-12s   %zu window(s); the mouse moved over one of %d x %d\n", name.c_str(),
                windows.size(), w.width, w.height);
    for (const AResult* r : {&std::as_const(idle), &moves, &changes, &focus, &opened, &copies})
        Print(name, *r, extensions);
    std::vector<double> delays = copier.delays;
    std::sort(delays.begin(), delays.end());
    if (delays.empty())
        std::printf("%-12s   asked nothing of %d copies\n", "", options.copies);
    else
        std::printf("%-12s   asked what the clipboard holds after %d of %d copies, %.1f ms after the copy "
                    "(median; at most %.1f)\n",
                    "", int(delays.size()), options.copies, delays[delays.size() / 2], delays.back());
}

// Starts one program on the display, measures it and ends it. False when it could not be measured.
bool MeasureProgram(const std::string& name, std::vector<std::string> command, const AOptions& options,
                    const std::string& display, xcb_connection_t* c, const std::map<int, std::string>& extensions)
{
    char pattern[] = "/tmp/gp-xrequests-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    // A settings store and runtime folder of its own: each start is the first instance, with default settings.
    std::filesystem::create_directory(folder + "/run");
    std::filesystem::permissions(folder + "/run", std::filesystem::perms::owner_all);
    const pid_t pid = testproc::Start(command,
                                      {{"DISPLAY", display},
                                       {"QT_QPA_PLATFORM", "xcb"},
                                       {"XDG_RUNTIME_DIR", folder},
                                       {"GLIMMERPRESS_RUNTIME_DIR", folder + "/run"},
                                       {"GLIMMERPRESS_REGISTRY", folder + "/registry"}});
    bool measured = false;
    // Up when its windows stand still: as many as a second later, the first at least 100 x 100.
    std::vector<AWindow> windows;
    for (auto end = Clock::now() + 60s; pid > 0 && Clock::now() < end;) {
        std::this_thread::sleep_for(1s);
        const std::vector<AWindow> now = WindowsOf(c, pid);
        const bool same = !now.empty() && now.size() == windows.size() && now[0].width == windows[0].width &&
                          now[0].height == windows[0].height;
        windows = now;
        if (same && windows[0].width >= 100 && windows[0].height >= 100)
            break;
    }
    const std::vector<uint32_t> clients = pid > 0 ? ClientsOf(c, pid) : std::vector<uint32_t>{};
    if (windows.empty() || clients.empty()) {
        std::fprintf(stderr, "x_requests: %s showed no window\n", name.c_str());
    } else {
        ARecorder recorder(display, clients);
        if (!recorder.Ok()) {
            std::fprintf(stderr, "x_requests: the X server records no requests (RECORD extension)\n");
        } else {
            Stimulate(name, windows, pid, recorder, c, options, extensions);
            measured = true;
        }
    }
    if (pid > 0)
        testproc::Kill(pid);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return measured;
}

} // namespace

int main(int argc, char** argv)
{
    const char* const kUsage = "usage: x_requests [--moves n] [--changes n] [--focus n] [--windows n] [--copies n] [--rate n] "
                               "name=command... [-- arguments]\n";
    AOptions options;
    std::vector<std::pair<std::string, std::string>> programs;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            arguments.assign(argv + i + 1, argv + argc);
            break;
        }
        const std::map<std::string, int*> counts{{"--moves", &options.moves},   {"--changes", &options.changes},
                                                 {"--copies", &options.copies}, {"--focus", &options.focus},
                                                 {"--windows", &options.windows},
                                                 {"--rate", &options.rate}};
        if (counts.count(a) && i + 1 < argc) {
            *counts.at(a) = std::max(1, std::atoi(argv[++i]));
        } else if (a.find('=') != std::string::npos) {
            programs.push_back({a.substr(0, a.find('=')), a.substr(a.find('=') + 1)});
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (programs.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    AXServer server("1920x1080x24");
    if (server.Display().empty() || !server.StartWindowManager()) {
        std::fprintf(stderr, "x_requests: Xvfb and openbox could not start (scripts/install-deps installs them)\n");
        return 1;
    }
    xcb_connection_t* c = xcb_connect(server.Display().c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "x_requests: no connection to %s\n", server.Display().c_str());
        return 1;
    }
    // The window manager has taken the screen once it names its check window.
    for (auto end = Clock::now() + 60s;
         Clock::now() < end && Cardinals(c, Root(c), Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty();)
        std::this_thread::sleep_for(20ms);
    const std::map<int, std::string> extensions = Extensions(c);
    std::string load = "?";
    if (std::ifstream in("/proc/loadavg"); in) {
        std::string one, five, fifteen;
        in >> one >> five >> fifteen;
        load = one + " " + five + " " + fifteen;
    }
    std::printf("%d events a second (copies 10); each program's requests and processor time from the first event until "
                "it is quiet again, CPU %% of one processor over that time (load average %s)\n",
                options.rate, load.c_str());
    std::printf("%-12s %-22s %7s %9s %9s %9s %8s %9s\n", "program", "stimulus", "events", "requests", "/stimulus",
                "/event", "CPU s", "CPU %");
    int failures = 0;
    for (const auto& [name, program] : programs) {
        std::vector<std::string> command{program};
        if (name != "bare")
            command.insert(command.end(), arguments.begin(), arguments.end());
        if (!MeasureProgram(name, command, options, server.Display(), c, extensions))
            ++failures;
    }
    xcb_disconnect(c);
    return failures ? 1 : 0;
}
