// The built program as a user starts it: one instance under a real X server (Xvfb with the xcb
// platform) opening photographs, a second start handing its file over and ending, and the first closed
// through its main window, leaving nothing behind. Each process gets a private runtime folder, settings
// store and drive table; the test reads the program's windows through the layer's window table.
#include "lib/Mutex.h"
#include "lib/SharedMem.h"
#include "platform/win32/message.h"
#include "platform/win32/window.h"
#include "platform/win32/process_support.h"
#include "support/child_process.h"
#include "support/file_renames.h"
#include "support/other_user.h"
#include "support/store_files.h"
#include "support/test_data.h"
#include "support/wait_until.h"
#include "support/x_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kPhotos = fixture::Photos();

// The runtime folder this test program shares with the programs it starts.
const std::string& RuntimeFolder()
{
    static const std::string dir = [] {
        const std::string& d = testproc::ProgramRuntimeFolder();
        setenv("GLIMMERPRESS_RUNTIME_DIR", d.c_str(), 1);
        return d;
    }();
    return dir;
}

// Starts a program with this process's environment plus the given variables; its output goes to a file.
pid_t Spawn(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& variables,
            const std::string& output)
{
    return testproc::Start(arguments, variables, [&](posix_spawn_file_actions_t& actions) {
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    });
}

struct AWindow {
    HWND handle;
    std::string className;
    HWND owner;
};

BOOL CollectWindow(HWND window, LPARAM data)
{
    char name[64] = {};
    if (GetClassNameA(window, name, sizeof name) > 0)
        reinterpret_cast<std::vector<AWindow>*>(data)->push_back({window, name, GetWindow(window, GW_OWNER)});
    return TRUE;
}

std::vector<AWindow> Windows()
{
    std::vector<AWindow> all;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
    return all;
}

// The main window and the picture windows it owns, once there are that many.
bool ProgramWindows(size_t pictures, HWND& main, std::vector<HWND>& painters)
{
    main = 0;
    painters.clear();
    const std::vector<AWindow> all = Windows();
    for (const AWindow& w : all)
        if (w.className == "TFormQuorvane")
            main = w.handle;
    for (const AWindow& w : all)
        if (w.className == "TFormPainter" && w.owner == main)
            painters.push_back(w.handle);
    return main != 0 && painters.size() == pictures;
}

// Ends the process when the test leaves, however it leaves.
struct AEnd {
    pid_t pid;
    ~AEnd()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0)
            testproc::Kill(pid);
    }
};

struct Program : ::testing::Test {
    void SetUp() override
    {
        RuntimeFolder();
        char pattern[] = "/tmp/gp-program-XXXXXX";
        root = mkdtemp(pattern);
        variables = {
            {"GLIMMERPRESS_REGISTRY", root + "/registry"},
            // The program's own folder (its version block) and the photographs; nothing else.
            {"GLIMMERPRESS_DRIVES",
             "B=" + fs::path(GP_GLIMMERPRESS).parent_path().string() + ";P=" + kPhotos + ";Z="},
            {"XDG_RUNTIME_DIR", root},
        };
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string Output() const
    {
        std::ifstream in(root + "/output");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Starts the program with these variables over the test's, its output going to `output`, and waits for
    // its end: its exit status (-1: killed or ended by a signal).
    int RunToEnd(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& over,
                 const std::string& output, pid_t& pid) const
    {
        std::map<std::string, std::string> environment = variables;
        for (const auto& [name, value] : over)
            environment[name] = value;
        pid = Spawn(arguments, environment, output);
        return pid > 0 ? testproc::WaitForExit(pid, 20000) : -1;
    }
    static std::vector<std::string> Lines(const std::string& file)
    {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // What a program leaves in the runtime folder (its shared blocks among them) after it ended.
    void ExpectNothingLeftBy(pid_t pid, const std::vector<HWND>& windows) const
    {
        EXPECT_FALSE(fs::exists(RuntimeFolder() + "/sock-" + std::to_string(pid)));
        for (HWND h : windows) {
            EXPECT_FALSE(IsWindow(h));
            char entry[16];
            std::snprintf(entry, sizeof entry, "%08X", static_cast<unsigned>(h));
            EXPECT_FALSE(fs::exists(RuntimeFolder() + "/windows/" + entry)) << entry;
        }
        {
            _TK::AMutex guard(AMString("TFormQuorvane"));
            EXPECT_FALSE(guard.Existed()) << "nobody holds the single-instance mutex";
        }
        // The shared blocks: the count of instances and the windows' hand-over blocks.
        std::vector<std::string> blocks{"TFormQuorvaneInstances"};
        for (HWND h : windows) {
            char name[260];
            _TK::ASharedMem<unsigned char>::BlockName(h, name);
            blocks.push_back(name);
        }
        for (const std::string& block : blocks)
            EXPECT_FALSE(fs::exists(w32::SharedMemoryPath(block.c_str()))) << block;
    }

    std::string root;
    std::map<std::string, std::string> variables;
};

TEST_F(Program, SecondStartHandsItsPictureToTheFirstUnderARealDisplay)
{
    AXServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no X server to start (Xvfb is installed by scripts/install-deps)";
    variables["DISPLAY"] = server.Display();
    variables["QT_QPA_PLATFORM"] = "xcb";
    // Under the sanitizers: the keyboard library of the X platform hands strndup a length beyond its
    // buffer (the string ends before it), which strict string checks take for an overflow.
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
        variables["ASAN_OPTIONS"] = std::string(asan) + ":strict_string_checks=0";

    const pid_t first = Spawn({GP_GLIMMERPRESS, kPhotos + "/boats.jpg", kPhotos + "/cups.jpg"}, variables,
                              root + "/output");
    ASSERT_GT(first, 0);
    HWND main = 0;
    std::vector<HWND> painters;
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindows(2, main, painters); }, 20000)) << Output();

    const pid_t second = Spawn({GP_GLIMMERPRESS, kPhotos + "/forest.jpg"}, variables, root + "/output");
    EXPECT_EQ(testproc::WaitForExit(second, 20000), 0) << Output();
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindows(3, main, painters); }, 20000)) << Output();
    size_t mains = 0;
    for (const AWindow& w : Windows())
        mains += w.className == "TFormQuorvane";
    EXPECT_EQ(mains, 1u) << "the second start made no window";

    std::vector<HWND> windows = painters;
    windows.push_back(main);
    SendMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(testproc::WaitForExit(first, 20000), 0) << Output();
    ExpectNothingLeftBy(first, windows);
    ExpectNothingLeftBy(second, {});
}

// A FIFO in place of the settings file does not hold the program up (it is set aside and a fresh store is
// written at the end), and a window entry damaged while the program runs does not let a second start open a
// second main window: the second start finds the first and hands its picture over.
TEST_F(Program, HostileSettingsFileAndDamagedWindowEntryStillGiveOneMainWindow)
{
    variables["QT_QPA_PLATFORM"] = "offscreen";
    const std::string store = root + "/registry/user.reg";
    fs::create_directories(root + "/registry");
    ASSERT_EQ(mkfifo(store.c_str(), 0600), 0);

    const pid_t first = Spawn({GP_GLIMMERPRESS, kPhotos + "/boats.jpg"}, variables, root + "/output");
    ASSERT_GT(first, 0);
    AEnd end{first}; // a failed step leaves no program running
    HWND main = 0;
    std::vector<HWND> painters;
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindows(1, main, painters); }, 20000)) << Output();
    EXPECT_TRUE(fs::is_fifo(store + ".damaged")) << "set aside as it was";

    char entry[16];
    std::snprintf(entry, sizeof entry, "%08X", static_cast<unsigned>(main));
    { std::ofstream(RuntimeFolder() + "/windows/" + entry, std::ios::in | std::ios::trunc); }

    const pid_t second = Spawn({GP_GLIMMERPRESS, kPhotos + "/cups.jpg"}, variables, root + "/output");
    EXPECT_EQ(testproc::WaitForExit(second, 30000), 0) << Output();
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindows(2, main, painters); }, 20000)) << Output();
    size_t mains = 0;
    for (const AWindow& w : Windows())
        mains += w.className == "TFormQuorvane";
    EXPECT_EQ(mains, 1u);

    std::vector<HWND> windows = painters;
    windows.push_back(main);
    SendMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(testproc::WaitForExit(first, 20000), 0) << Output();
    EXPECT_TRUE(fs::is_regular_file(store)) << "the settings were written to a fresh store";
    ExpectNothingLeftBy(first, windows);
    ExpectNothingLeftBy(second, {});
}

// Pictures of 1002's, readable by all, on which 1001 holds an exclusive lock: the start opens its picture and a
// second start hands its own over, which opens too.
TEST_F(Program, PicturesAnotherAccountHoldsLockedOpenAtTheStartAndWhenHandedOver)
{
    if (const std::string why = OtherUsersUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    variables["QT_QPA_PLATFORM"] = "offscreen";
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    const std::string folder = root + "/pictures";
    ASSERT_TRUE(MakeOwnFolder(folder, kUserB));
    variables["GLIMMERPRESS_DRIVES"] += ";Q=" + folder;
    std::vector<std::unique_ptr<AOtherUsersLock>> locks;
    for (const char* leaf : {"boats.jpg", "cups.jpg"}) {
        const std::string picture = folder + "/" + leaf;
        fs::copy_file(kPhotos + "/" + leaf, picture);
        ASSERT_EQ(chown(picture.c_str(), kUserB, kUserB), 0);
        ASSERT_EQ(chmod(picture.c_str(), 0644), 0);
        locks.push_back(std::make_unique<AOtherUsersLock>(kUserA, picture));
        ASSERT_TRUE(locks.back()->Held()) << leaf;
    }

    const pid_t first = Spawn({GP_GLIMMERPRESS, folder + "/boats.jpg"}, variables, root + "/output");
    ASSERT_GT(first, 0);
    AEnd end{first};
    HWND main = 0;
    std::vector<HWND> painters;
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindows(1, main, painters); }, 20000)) << "at the start\n" << Output();
    const pid_t second = Spawn({GP_GLIMMERPRESS, folder + "/cups.jpg"}, variables, root + "/output");
    EXPECT_EQ(testproc::WaitForExit(second, 30000), 0) << Output();
    EXPECT_TRUE(WaitUntil([&] { return ProgramWindows(2, main, painters); }, 20000)) << "handed over\n" << Output();
    EXPECT_EQ(Output().find("message box"), std::string::npos) << "an open failed\n" << Output();
    SendMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(testproc::WaitForExit(first, 20000), 0) << Output();
}

// Settings stores at the limits: a key too deep for the store is set aside; hundreds of thousands of keys or
// values are read. Either way the main window comes up, and closing it ends the program with 0, its
// settings written beside what the store held.
TEST_F(Program, StartsAndEndsOnHugeSettingsStores)
{
    variables["QT_QPA_PLATFORM"] = "offscreen";
    const std::string store = root + "/registry/user.reg";
    struct Case {
        const char* what;
        std::string text;
        bool loads;
    } cases[] = {
        {"a key 400,000 levels deep", storefiles::DeepKey(400000), false},
        {"200,000 sibling keys", storefiles::SiblingKeys(200000), true},
        {"1,000,000 values", storefiles::ManyValues(1000000, 15900000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root + "/registry");
        fs::create_directories(root + "/registry");
        ASSERT_TRUE(storefiles::Write(store, c.text));
        const pid_t pid = Spawn({GP_GLIMMERPRESS}, variables, root + "/output");
        ASSERT_GT(pid, 0);
        HWND main = 0;
        std::vector<HWND> painters;
        if (!WaitUntil([&] { return ProgramWindows(0, main, painters); }, 30000)) {
            testproc::Kill(pid);
            FAIL() << "no main window\n" << Output();
        }
        SendMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(testproc::WaitForExit(pid, 30000), 0) << Output();
        EXPECT_EQ(fs::exists(store + ".damaged"), !c.loads);
        std::ifstream in(store, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find("[Software\\\\VORENTA\\\\"), std::string::npos) << "the settings were written";
        if (c.loads) {
            EXPECT_GE(text.size(), c.text.size()) << "what the store held is kept";
        }
        ExpectNothingLeftBy(pid, {main});
    }
}

// A close stores the tool bars' layout, the preferences and the size matching's settings in one write of the
// store, which a write replaces whole and syncs; the pictures' closing and the program's end add none. The
// store holds none of the program's settings yet, beside 1,000 values of others: every one the close stores
// is a change, and all of them reach the file beside what it held.
TEST_F(Program, AClosingProgramWritesItsSettingsOnce)
{
    variables["QT_QPA_PLATFORM"] = "offscreen";
    const std::string folder = root + "/registry";
    fs::create_directories(folder);
    ASSERT_TRUE(storefiles::Write(folder + "/user.reg", storefiles::ManyValues(1000)));
    AFileRenames writes(folder, "user.reg");
    ASSERT_GE(writes.Count(), 0) << "the store's folder cannot be watched";

    const pid_t pid = Spawn({GP_GLIMMERPRESS, kPhotos + "/boats.jpg", kPhotos + "/cups.jpg"}, variables,
                            root + "/output");
    ASSERT_GT(pid, 0);
    AEnd end{pid};
    HWND main = 0;
    std::vector<HWND> painters;
    // The pictures open after the main window's showing, which has stored what the start stores.
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindows(2, main, painters); }, 20000)) << Output();
    const int started = writes.Count();
    SendMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(testproc::WaitForExit(pid, 20000), 0) << Output();
    EXPECT_EQ(writes.Count() - started, 1);

    std::ifstream in(folder + "/user.reg", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    for (const char* stored : {"\\\\Toolbars\\\\visible]", "\"allow multi open\"", "\\\\SizeMatching\\\\combos]",
                               "\"3e7\"=1:\"x\""})
        EXPECT_NE(text.find(stored), std::string::npos) << stored;
}

// A first instance that does not serve its messages (stopped here, as one busy in a long command): the
// second start's picture opens in it once it runs again, or the start ends with a message naming it. Either
// way within the start's bound (10 s), and never both or neither.
TEST_F(Program, ASecondStartNeverLosesItsPictureToAFirstInstanceThatDoesNotAnswer)
{
    variables["QT_QPA_PLATFORM"] = "offscreen";
    const pid_t first = Spawn({GP_GLIMMERPRESS, kPhotos + "/boats.jpg"}, variables, root + "/output");
    ASSERT_GT(first, 0);
    AEnd end{first};
    HWND main = 0;
    std::vector<HWND> painters;
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindows(1, main, painters); }, 20000)) << Output();

    kill(first, SIGSTOP);
    const auto started = std::chrono::steady_clock::now();
    const pid_t second = Spawn({GP_GLIMMERPRESS, kPhotos + "/forest.jpg"}, variables, root + "/second");
    const int status = testproc::WaitForExit(second, 30000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    kill(first, SIGCONT);
    std::ifstream in(root + "/second");
    const std::string said((std::istreambuf_iterator<char>(in)), {});
    // The bound, and what starting a process and showing the message may add to it (the sanitizer build
    // is several times slower at both).
    EXPECT_LT(took.count(), 10000 + 5000) << said;
    // The first serves what reached it while it was stopped before it answers this.
    IsIconic(main);
    if (status == 0) {
        EXPECT_TRUE(WaitUntil([&] { return ProgramWindows(2, main, painters); }, 20000)) << said;
    } else {
        EXPECT_EQ(status, 1) << said;
        EXPECT_NE(said.find("message box"), std::string::npos) << said;
        EXPECT_NE(said.find("forest.jpg"), std::string::npos) << said;
        EXPECT_TRUE(ProgramWindows(1, main, painters)) << "nothing arrives late";
    }
    SendMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(testproc::WaitForExit(first, 20000), 0) << Output();
}

// Whether the process holds a handle on the single-instance guard: while an instance owns it, such a
// start waits.
bool HoldsTheGuard(pid_t pid)
{
    const std::string guard = "/mutex-TFormQuorvane";
    std::error_code ignored;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        const std::string target = fs::read_symlink(fd.path(), ignored).string();
        if (target.size() >= guard.size() && target.compare(target.size() - guard.size(), guard.size(), guard) == 0)
            return true;
    }
    return false;
}

// Two starts wait for a first instance that does not answer (stopped), whether they find its window or not
// (its entry gone, which it cannot write again while stopped). It is killed late in their 10 s wait: one of
// them takes its place, and the other still has the time to hand its picture over to it.
TEST_F(Program, TwoStartsWaitingWhileTheFirstEndsGiveOneMainWindowWithBothPictures)
{
    variables["QT_QPA_PLATFORM"] = "offscreen";
    for (const bool entryRemoved : {false, true}) {
        SCOPED_TRACE(entryRemoved ? "its window entry removed" : "its window found");
        const pid_t first = Spawn({GP_GLIMMERPRESS}, variables, root + "/output");
        ASSERT_GT(first, 0);
        AEnd endFirst{first};
        HWND main = 0;
        std::vector<HWND> painters;
        ASSERT_TRUE(WaitUntil([&] { return ProgramWindows(0, main, painters); }, 20000)) << Output();
        kill(first, SIGSTOP);
        if (entryRemoved) {
            char entry[16];
            std::snprintf(entry, sizeof entry, "%08X", static_cast<unsigned>(main));
            fs::remove(RuntimeFolder() + "/windows/" + entry);
        }

        const pid_t a = Spawn({GP_GLIMMERPRESS, kPhotos + "/cups.jpg"}, variables, root + "/output");
        const pid_t b = Spawn({GP_GLIMMERPRESS, kPhotos + "/forest.jpg"}, variables, root + "/output");
        AEnd endA{a}, endB{b};
        // A start's wait begins after the last look that found it without a handle on the guard.
        const auto spawned = std::chrono::steady_clock::now();
        auto begunA = spawned, begunB = spawned;
        for (bool waitsA = false, waitsB = false; !(waitsA && waitsB);) {
            const auto now = std::chrono::steady_clock::now();
            ASSERT_LT(now - spawned, std::chrono::seconds(8)) << "both are waiting";
            waitsA = waitsA || HoldsTheGuard(a);
            waitsB = waitsB || HoldsTheGuard(b);
            begunA = waitsA ? begunA : now;
            begunB = waitsB ? begunB : now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Killed late in the two waits, with time left for a loaded machine to let the starts notice: 3 s
        // before the first of them ends.
        std::this_thread::sleep_until(std::min(begunA, begunB) + std::chrono::milliseconds(7000));
        ASSERT_EQ(waitpid(a, nullptr, WNOHANG), 0) << Output();
        ASSERT_EQ(waitpid(b, nullptr, WNOHANG), 0) << Output();
        testproc::Kill(first);

        pid_t ended = 0;
        int status = 0;
        ASSERT_TRUE(WaitUntil([&] {
            for (pid_t p : {a, b})
                if (waitpid(p, &status, WNOHANG) == p)
                    ended = p;
            return ended != 0;
        }, 30000)) << Output();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Output();
        const pid_t instance = ended == a ? b : a;
        ASSERT_TRUE(WaitUntil([&] { return ProgramWindows(2, main, painters); }, 20000)) << Output();
        size_t mains = 0;
        for (const AWindow& w : Windows())
            mains += w.className == "TFormQuorvane";
        EXPECT_EQ(mains, 1u);
        EXPECT_EQ(waitpid(instance, nullptr, WNOHANG), 0) << "the other runs as the instance";

        SendMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(testproc::WaitForExit(instance, 20000), 0) << Output();
    }
}

// A display number that no server of this machine has (no socket, no lock file).
std::string DeadDisplay()
{
    for (int n = 30000 + getpid() % 10000;; ++n)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return ":" + std::to_string(n);
}

// A start that starts no platform lets Qt's own messages out, says after them in one line what failed
// (no display only where no display could be reached) and ends with 1, where Qt alone would abort; a
// platform that can be reached after one that cannot is where the program runs.
TEST_F(Program, AStartThatStartsNoPlatformSaysWhyInOneLineAndEndsWithOne)
{
    const std::string dead = DeadDisplay();
    const struct {
        const char* what;
        std::map<std::string, std::string> environment; // an empty value stands for unset
        std::vector<std::string> named;                 // in the program's line
        std::vector<std::string> qtSaid;                // in Qt's lines before it
    } cases[] = {
        {"a display whose server is gone",
         {{"DISPLAY", dead}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}},
         {"no display can be reached (tried X display " + dead + ", Wayland display wayland-0)"},
         {"could not connect to display"}},
        // Whether this Qt has a Wayland plugin or not, no display is what keeps the program off one.
        {"no display, and no Wayland to reach",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "gp-none"}, {"QT_QPA_PLATFORM", ""}},
         {"no display can be reached (tried Wayland display gp-none)"},
         {"wayland"}},
        {"the user's X on a display whose server is gone", {{"DISPLAY", dead}, {"QT_QPA_PLATFORM", "xcb"}},
         {"no display can be reached (tried X display " + dead + ")"},
         {"could not connect to display"}},
        {"a platform plugin that does not exist, its loading traced",
         {{"QT_QPA_PLATFORM", "gp-no-such-platform"}, {"QT_DEBUG_PLUGINS", "1"}},
         {"no Qt platform can be started: Qt has no platform plugin \"gp-no-such-platform\""},
         {"Could not find the Qt platform plugin \"gp-no-such-platform\"", "qt.core.plugin"}},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string output = root + "/unreachable" + std::to_string(++run);
        pid_t pid = 0;
        EXPECT_EQ(RunToEnd({GP_GLIMMERPRESS, kPhotos + "/boats.jpg"}, c.environment, output, pid), 1)
            << "ended normally, not by a signal";
        const std::vector<std::string> lines = Lines(output);
        ASSERT_FALSE(lines.empty());
        const std::string& said = lines.back();
        EXPECT_EQ(said.rfind("glimmerpress: ", 0), 0u) << said;
        EXPECT_NE(said.find("; the program ends."), std::string::npos) << said;
        for (const std::string& n : c.named)
            EXPECT_NE(said.find(n), std::string::npos) << said;
        std::string qt;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_NE(lines[i].rfind("glimmerpress:", 0), 0u) << "one line of the program's own: " << lines[i];
            qt += lines[i] + "\n";
        }
        for (const std::string& reason : c.qtSaid)
            EXPECT_NE(qt.find(reason), std::string::npos) << "Qt's reasons come before it:\n" << qt;
        EXPECT_EQ(qt.find("Reinstalling"), std::string::npos) << "Qt's closing advice is replaced:\n" << qt;
        ExpectNothingLeftBy(pid, {});
    }

    variables["DISPLAY"] = dead;
    variables["QT_QPA_PLATFORM"] = "xcb;offscreen";
    const pid_t pid = Spawn({GP_GLIMMERPRESS}, variables, root + "/output");
    ASSERT_GT(pid, 0);
    AEnd end{pid};
    HWND main = 0;
    std::vector<HWND> painters;
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindows(0, main, painters); }, 20000)) << Output();
    SendMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(testproc::WaitForExit(pid, 20000), 0) << Output();
    EXPECT_EQ(Output().find("no display"), std::string::npos) << Output();
}

// A start that fails before its main window is up says so in one line naming what failed and ends with 1,
// giving up the single-instance guard: no process stays up without its window, and the next start does
// not wait for one.
TEST_F(Program, AStartThatFailsBeforeItsMainWindowIsUpSaysSoInOneLineAndEndsWithOne)
{
    const std::string open = root + "/open";
    ASSERT_TRUE(fs::create_directory(open));
    fs::permissions(open, fs::perms(0755));
    const struct {
        const char* what;
        std::map<std::string, std::string> environment;
        std::string line;
    } cases[] = {
        // Without a drive for its folder the program cannot read its version block.
        {"the program file out of reach", {{"GLIMMERPRESS_DRIVES", "Z="}},
         "glimmerpress: the program's version information cannot be read; the program ends."},
        // Nothing is shared through a runtime folder that others may enter.
        {"a runtime folder open to others", {{"GLIMMERPRESS_RUNTIME_DIR", open}},
         "glimmerpress: the runtime folder cannot be used: " + open +
             " may be entered by other users (mode 0755); the program ends."},
    };
    variables["QT_QPA_PLATFORM"] = "offscreen";
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string output = root + "/failed" + std::to_string(++run);
        pid_t pid = 0;
        EXPECT_EQ(RunToEnd({GP_GLIMMERPRESS}, c.environment, output, pid), 1) << "ended normally, not by a signal";
        std::vector<std::string> ours;
        for (const std::string& line : Lines(output))
            if (line.rfind("glimmerpress:", 0) == 0)
                ours.push_back(line);
        EXPECT_EQ(ours, std::vector<std::string>{c.line});
        ExpectNothingLeftBy(pid, {});
    }
}

// The processors the program's threads may run on, as Qt counts them for its thread pools.
int Processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const int allowed = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::max(allowed, static_cast<int>(std::thread::hardware_concurrency()));
}

// The classes of the windows registered in a runtime folder (an entry file ends with its class name).
std::vector<std::string> RegisteredClasses(const std::string& runtimeFolder)
{
    std::vector<std::string> classes;
    std::error_code ignored;
    for (const auto& e : fs::directory_iterator(runtimeFolder + "/windows", ignored)) {
        std::ifstream in(e.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        for (const char* name : {"TFormQuorvane", "TFormPainter"})
            if (text.size() >= std::strlen(name) && text.compare(text.size() - std::strlen(name), std::string::npos, name) == 0)
                classes.push_back(name);
    }
    return classes;
}

// The runtime folder of the session's (XDG_RUNTIME_DIR) unset, and the name in the temporary folder taken by
// another user (in a sticky folder of the test's own, named by TMPDIR, as /tmp is): with a home of 150 bytes,
// where a socket's path no longer fits its address, the runtime folder moves to the cache and the program
// runs there, a second start handing its picture over, also once the host is renamed; with a home the user
// cannot write, the start ends with one line naming both folders and why neither can serve.
TEST_F(Program, StartsWithoutTheSessionsRuntimeFolderRunOrSayWhichFolderFailedAndWhy)
{
    if (const std::string why = OtherUsersUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const std::string setpriv = "/usr/bin/setpriv";
    if (::access(setpriv.c_str(), X_OK) != 0)
        GTEST_SKIP() << "no setpriv (util-linux) to start the program as another user";
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    const std::string temporary = root + "/tmp";
    ASSERT_TRUE(MakeSharedFolder(temporary));
    for (const uid_t user : {geteuid(), kUserB}) {
        const std::string name = temporary + "/glimmerpress-" + std::to_string(user);
        ASSERT_EQ(RunAsUser(kUserA, [&] { return mkdir(name.c_str(), 0700); }), 0);
    }
    std::map<std::string, std::string> over{{"GLIMMERPRESS_RUNTIME_DIR", ""}, {"XDG_RUNTIME_DIR", ""},
                                            {"XDG_CACHE_HOME", ""}, {"TMPDIR", temporary},
                                            {"QT_QPA_PLATFORM", "offscreen"}};

    over["HOME"] = root + "/" + std::string(149 - root.size(), 'h');
    ASSERT_EQ(over["HOME"].size(), 150u);
    fs::create_directories(over["HOME"]);
    std::map<std::string, std::string> environment = variables;
    for (const auto& [name, value] : over)
        environment[name] = value;
    const pid_t first = Spawn({GP_GLIMMERPRESS, kPhotos + "/boats.jpg"}, environment, root + "/output");
    ASSERT_GT(first, 0);
    AEnd end{first};
    std::string cache;
    const auto registered = [&](size_t pictures) {
        std::error_code ignored;
        for (const auto& e : fs::directory_iterator(over["HOME"] + "/.cache", ignored))
            cache = e.path().string();
        const std::vector<std::string> classes = cache.empty() ? std::vector<std::string>() : RegisteredClasses(cache);
        return std::count(classes.begin(), classes.end(), "TFormQuorvane") == 1 &&
               std::count(classes.begin(), classes.end(), "TFormPainter") == static_cast<long>(pictures);
    };
    ASSERT_TRUE(WaitUntil([&] { return registered(1); }, 20000)) << Output();
    EXPECT_EQ(cache.rfind(over["HOME"] + "/.cache/glimmerpress-run-", 0), 0u) << cache;
    EXPECT_GT((cache + "/sock-" + std::to_string(first)).size(), sizeof(sockaddr_un::sun_path));
    pid_t second = 0;
    EXPECT_EQ(RunToEnd({GP_GLIMMERPRESS, kPhotos + "/cups.jpg"}, over, root + "/output", second), 0) << Output();
    EXPECT_TRUE(WaitUntil([&] { return registered(2); }, 20000)) << "handed over\n" << Output();
    // The host renamed while the instance runs (in a namespace of the start's own): the start still finds
    // the instance's folder and hands its picture over.
    const std::string unshare = "/usr/bin/unshare";
    const std::string hostname = "/usr/bin/hostname";
    if (::access(unshare.c_str(), X_OK) == 0 && ::access(hostname.c_str(), X_OK) == 0) {
        EXPECT_EQ(RunToEnd({unshare, "--uts", "/bin/sh", "-c", hostname + " renamed.host.example && exec \"$0\" \"$@\"",
                            GP_GLIMMERPRESS, kPhotos + "/forest.jpg"},
                           over, root + "/output", second),
                  0)
            << Output();
        EXPECT_TRUE(WaitUntil([&] { return registered(3); }, 20000)) << "handed over from a renamed host\n" << Output();
    }

    // The user's own, as root passes over every permission.
    over["HOME"] = root + "/locked";
    fs::create_directories(over["HOME"]);
    const std::string output = root + "/locked-output";
    pid_t pid = 0;
    EXPECT_EQ(RunToEnd({setpriv, "--reuid=" + std::to_string(kUserB), "--regid=" + std::to_string(kUserB),
                        "--clear-groups", GP_GLIMMERPRESS},
                       over, output, pid),
              1);
    std::vector<std::string> ours;
    for (const std::string& line : Lines(output))
        if (line.rfind("glimmerpress:", 0) == 0)
            ours.push_back(line);
    ASSERT_EQ(ours.size(), 1u);
    const std::string& said = ours.front();
    for (const std::string& named :
         {"glimmerpress: no private runtime folder can be had: " + temporary + "/glimmerpress-" +
              std::to_string(kUserB) + " belongs to user " + std::to_string(kUserA) + ", and " + over["HOME"] +
              "/.cache/glimmerpress-run-",
          std::string(" cannot be made (Permission denied); the program ends.")})
        EXPECT_NE(said.find(named), std::string::npos) << said;
}

// Starts short of file descriptors (the limit set in the started process, every descriptor it would inherit
// closed), each with a picture named: each ends with one line that names the failure and status 1, or runs
// with its main window and shows the picture or says in the open's own box that it could not open it.
// Never a process without its window. Qt's threads take a descriptor each and follow the processors (a start
// needs about ten descriptors and one more for each), so the counts run from where any start fails to past
// where one on this machine's processors succeeds.
TEST_F(Program, AStartShortOfFileDescriptorsEndsWithOneLineOrShowsItsPicture)
{
    const std::string prlimit = "/usr/bin/prlimit";
    if (::access(prlimit.c_str(), X_OK) != 0)
        GTEST_SKIP() << "no prlimit (util-linux) to start the program under a descriptor limit";
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "the sanitizers' own checks need descriptors (the vptr check opens a pipe), which the "
                        "limit leaves them none of";
    struct ARow {
        int descriptors;
        std::string folder;
        pid_t pid = -1;
        int status = -2; // -2 running, else its exit status (-1: not a normal exit)
        bool shown = false;
        std::string Output() const
        {
            std::ifstream in(folder + "/output");
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
    };
    std::vector<ARow> rows;
    const int most = 13 + Processors();
    const int step = std::max(1, (most - 8) / 15); // some sixteen starts at once, however many processors
    for (int n = 8;; n = std::min(n + step, most)) {
        rows.push_back({n, root + "/descriptors" + std::to_string(n)});
        if (n == most)
            break;
    }
    // What still runs when the test leaves, however it leaves, is ended.
    struct AEndAll {
        const std::vector<ARow>& rows;
        ~AEndAll()
        {
            for (const ARow& r : rows)
                if (r.pid > 0 && waitpid(r.pid, nullptr, WNOHANG) == 0)
                    testproc::Kill(r.pid);
        }
    } endAll{rows};
    for (ARow& r : rows) {
        fs::create_directories(r.folder + "/run");
        fs::permissions(r.folder + "/run", fs::perms(0700));
        std::map<std::string, std::string> environment = variables;
        environment["QT_QPA_PLATFORM"] = "offscreen";
        environment["GLIMMERPRESS_RUNTIME_DIR"] = r.folder + "/run";
        environment["GLIMMERPRESS_REGISTRY"] = r.folder + "/registry";
        const std::string output = r.folder + "/output";
        r.pid = testproc::Start({prlimit, "--nofile=" + std::to_string(r.descriptors), GP_GLIMMERPRESS,
                                 kPhotos + "/boats.jpg"},
                                environment, [&](posix_spawn_file_actions_t& actions) {
                                    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(),
                                                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
                                    posix_spawn_file_actions_adddup2(&actions, 1, 2);
                                    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
                                });
        ASSERT_GT(r.pid, 0);
    }
    // Each row until it has ended or shown what it must; a process still without it then is a fault.
    const bool decided = WaitUntil(
        [&] {
            bool all = true;
            for (ARow& r : rows) {
                if (r.status != -2 || r.shown)
                    continue;
                int status = 0;
                if (waitpid(r.pid, &status, WNOHANG) == r.pid) {
                    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                    continue;
                }
                const std::vector<std::string> classes = RegisteredClasses(r.folder + "/run");
                const bool main = std::count(classes.begin(), classes.end(), "TFormQuorvane") == 1;
                const bool picture = std::count(classes.begin(), classes.end(), "TFormPainter") == 1;
                const std::string said = r.Output();
                const bool toldWhy = said.find("message box") != std::string::npos &&
                                     said.find("boats.jpg") != std::string::npos;
                r.shown = main && (picture || toldWhy);
                all = all && r.shown;
            }
            return all;
        },
        60000);
    int ended = 0, shown = 0;
    for (const ARow& r : rows) {
        SCOPED_TRACE(std::to_string(r.descriptors) + " descriptors");
        const std::string said = r.Output();
        if (r.shown) {
            ++shown;
            continue;
        }
        ASSERT_TRUE(decided) << "a process without its window:\n" << said;
        ++ended;
        EXPECT_EQ(r.status, 1) << said;
        const std::vector<std::string> lines = Lines(r.folder + "/output");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("glimmerpress: ", 0), 0u) << said;
        EXPECT_TRUE(lines.back().find("file descriptors") != std::string::npos ||
                    lines.back().find("Too many open files") != std::string::npos)
            << "names the cause: " << lines.back();
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].find("; the program ends."), std::string::npos) << "one line: " << said;
    }
    EXPECT_GT(ended, 0) << "no count was too small to start";
    EXPECT_GT(shown, 0) << "no count was large enough to start";
}

} // namespace
