// The picture of the program that the README shows, made from the built program so that it stays true: the
// program on an X server of its own (Xvfb) under openbox, with pictures open and a dialog over them, the
// whole screen written as a PNG (scripts/screenshot).
//   screenshot program output.png picture...
#include "platform/win32/process_support.h"
#include "support/x_keys.h"
#include "support/x_server.h"
#include "support/x_values.h"

#include <QImage>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

xcb_window_t Root(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The windows the manager lists for the process (its bar, its pictures and its dialogs).
std::vector<uint32_t> ClientsOf(xcb_connection_t* c, pid_t pid)
{
    std::vector<uint32_t> mine;
    for (uint32_t w : XValues(c, Root(c), XAtom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        const std::vector<uint32_t> owner = XValues(c, w, XAtom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
        if (!owner.empty() && pid_t(owner[0]) == pid)
            mine.push_back(w);
    }
    return mine;
}

// Waits until the process has at least `count` windows and the list has stood still for a second (its
// windows are painted by then); false after a minute.
bool AwaitWindows(xcb_connection_t* c, pid_t pid, size_t count)
{
    std::vector<uint32_t> last;
    for (auto end = Clock::now() + 60s; Clock::now() < end;) {
        std::this_thread::sleep_for(1s);
        const std::vector<uint32_t> now = ClientsOf(c, pid);
        if (now.size() >= count && now == last)
            return true;
        last = now;
    }
    return false;
}

bool WriteScreen(xcb_connection_t* c, const std::string& output)
{
    auto* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, Root(c), 0, 0, kWidth, kHeight, ~0u), nullptr);
    if (!reply)
        return false;
    // A 24-bit screen comes as 32 bits a pixel, blue first: the toolkit's RGB32 on a little-endian machine.
    QImage screen(xcb_get_image_data(reply), kWidth, kHeight, kWidth * 4, QImage::Format_RGB32);
    // 256 colours keep the file small, dithered in a pattern that compresses (scattered noise would not); the
    // menus and dialogs stay exact.
    const QImage few = screen.convertToFormat(QImage::Format_Indexed8, Qt::OrderedDither);
    const bool written = few.save(QString::fromStdString(output), "PNG", 0);
    std::free(reply);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: screenshot program output.png picture...\n", stderr);
        return 2;
    }
    AXServer server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (server.Display().empty() || !server.StartWindowManager()) {
        std::fputs("screenshot: Xvfb and openbox could not start (scripts/install-deps installs them)\n", stderr);
        return 1;
    }
    xcb_connection_t* c = xcb_connect(server.Display().c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "screenshot: no connection to %s\n", server.Display().c_str());
        return 1;
    }
    // The manager has taken the screen once it names its check window.
    for (auto end = Clock::now() + 60s;
         Clock::now() < end && XValues(c, Root(c), XAtom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty();)
        std::this_thread::sleep_for(20ms);

    // A settings store and runtime folder of its own: a first start with the default settings.
    char pattern[] = "/tmp/gp-screenshot-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    std::filesystem::create_directory(folder + "/run");
    std::filesystem::permissions(folder + "/run", std::filesystem::perms::owner_all);
    std::vector<std::string> command(argv + 3, argv + argc);
    command.insert(command.begin(), argv[1]);
    const pid_t pid = testproc::Start(command, {{"DISPLAY", server.Display()},
                                                {"QT_QPA_PLATFORM", "xcb"},
                                                {"HOME", folder},
                                                {"XDG_RUNTIME_DIR", folder},
                                                {"GLIMMERPRESS_RUNTIME_DIR", folder + "/run"},
                                                {"GLIMMERPRESS_REGISTRY", folder + "/registry"}});
    const size_t pictures = size_t(argc - 3);
    int status = 1;
    if (pid <= 0 || !AwaitWindows(c, pid, 1 + pictures)) {
        std::fputs("screenshot: the program showed not all of its windows in a minute\n", stderr);
    } else {
        // ウィンドウ → 左右に並べて表示 (Alt+W, H): the pictures side by side below the bar; 表示 and its last
        // item, すべてをウィンドウサイズに合わせる (Alt+S, Up, Return): each fitted to its window; 変更 → サイズ
        // (Alt+T, S): the resize dialog, over the picture in front.
        const uint32_t kAlt = 0xffe9, kUp = 0xff52, kReturn = 0xff0d;
        const std::initializer_list<uint32_t> steps[] = {{kAlt, 'w'}, {'h'}, {kAlt, 's'}, {kUp}, {kReturn},
                                                         {kAlt, 't'}, {'s'}};
        for (const std::initializer_list<uint32_t>& keys : steps) {
            XPressKeys(c, Root(c), keys);
            std::this_thread::sleep_for(500ms);
        }
        if (!AwaitWindows(c, pid, 2 + pictures))
            std::fputs("screenshot: the dialog did not open\n", stderr);
        else if (!WriteScreen(c, argv[2]))
            std::fprintf(stderr, "screenshot: %s could not be written\n", argv[2]);
        else
            status = 0;
    }
    if (pid > 0)
        testproc::Kill(pid);
    xcb_disconnect(c);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
