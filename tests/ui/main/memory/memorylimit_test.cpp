// The program's windows under a memory limit (RLIMIT_AS), as a user meets it who enlarges pictures until
// they no longer fit: every refused command says so in a box, whichever way the box is shown, nothing waits
// for ever, and a command that fits still runs afterwards. Each case runs in a child process with an
// application of its own, started as the program starts it, and is killed when it does not end in time.
#include "lib/Failurebox.h"
#include "lib/Messagebox.h"
#include "picture/Imagebuffer.h"
#include "platform/vcl/qt/application.h"
#include "platform/vcl/qt/desktop.h"
#include "platform/vcl/qt/messagebox.h"
#include "platform/vcl/qt/painterthreads.h"
#include "platform/vcl/qt/qtext.h"
#include "platform/vcl/qt/windowmap.h"
#include "platform/win32/cmdline.h"
#include "platform/win32/drives.h"
#include "platform/win32/message.h"
#include "platform/win32/module.h"
#include "platform/win32/version.h"
#include "support/child_process.h"
#include "ui/main/HelpCommand.h"
#include "ui/main/MainForm.h"
#include "ui/picture/PainterForm.h"
#include "ui/services/Messagetext.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kChildMs = 120000;

// Builds and shows the real box for every message, as a user would see it, and notes it in fixed
// storage: recording it must not need memory of its own.
class ABoxDesktop : public AQtDesktop {
public:
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) override
    {
        AMessageBoxLayout layout =
            BuildMessageBox(WidgetOfHandle(owner), QStringFromSjisLossy(text), QStringFromSjisLossy(caption), flags);
        layout.box->show();
        QCoreApplication::processEvents();
        layout.box->hide();
        ++shown;
        const std::size_t n = std::min(text.size(), sizeof last - 1);
        std::memcpy(last, text.data(), n);
        last[n] = '\0';
        return DefaultMessageBoxAnswer(flags);
    }
    // The next query of the desktop's metrics is refused for memory.
    ADesktopMetrics Metrics() override
    {
        if (std::exchange(refuseMetrics, false))
            throw std::bad_alloc();
        return AQtDesktop::Metrics();
    }
    HWND ShowHelp(HWND, const std::string&, UINT) override { throw std::bad_alloc(); }
    int shown = 0;
    char last[512] = {};
    bool refuseMetrics = false;
};

// An object whose events fail for memory: what escapes reaches the application's handler.
class ARefusingObject : public QObject {
public:
    bool event(QEvent*) override { throw std::bad_alloc(); }
};

class AHost : public Vcl::TForm, public APainterHost {
public:
    AHost() : TForm(nullptr, "THost") {}
    HWND PainterHostHandle() const override { return Handle(); }
    int PainterHostHeight() const override { return 60; }
};

// A picture whose rows and columns all differ.
PImageBuffer Pattern(int width, int height)
{
    PMemBitmap b = CreateMemBitmap();
    b->SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(b->ScanLine(y));
        for (int x = 0; x < width; ++x) {
            row[4 * x] = static_cast<std::uint8_t>(x * 7);
            row[4 * x + 1] = static_cast<std::uint8_t>(y * 5);
            row[4 * x + 2] = static_cast<std::uint8_t>(x * y);
        }
    }
    return PImageBuffer(new AImageBuffer(b, mdFullColor));
}

// Takes what is left of the address space, and then of the heap's free blocks, until it is destroyed.
class ABallast {
public:
    ABallast()
    {
        for (std::size_t size = std::size_t(1) << 30; size >= kPage && count_ < kMaps; size /= 2)
            for (void* p; count_ < kMaps && (p = Map(size)) != nullptr;)
                maps_[count_++] = {p, size};
        // The heap's free blocks, each holding the one taken before it.
        for (std::size_t size = kPage; size >= sizeof(void*); size /= 2)
            while (void* p = std::malloc(size)) {
                *static_cast<void**>(p) = blocks_;
                blocks_ = p;
            }
    }
    ~ABallast()
    {
        while (blocks_) {
            void* next = *static_cast<void**>(blocks_);
            std::free(blocks_);
            blocks_ = next;
        }
        for (int i = 0; i < count_; ++i)
            ::munmap(maps_[i].p, maps_[i].size);
    }
    ABallast(const ABallast&) = delete;
    ABallast& operator=(const ABallast&) = delete;

private:
    static constexpr std::size_t kPage = 4096;
    static constexpr int kMaps = 256;
    static void* Map(std::size_t size)
    {
        void* p = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        return p == MAP_FAILED ? nullptr : p;
    }
    struct AMap {
        void* p;
        std::size_t size;
    };
    AMap maps_[kMaps] = {};
    int count_ = 0;
    void* blocks_ = nullptr;
};

// Makes the program file T:\program: larger than the room a failure box frees (as a build with
// debugging information is), sparse, with this test program's version block near its end. False when it
// cannot be made.
bool MakeLargeProgramFile(const std::string& path)
{
    char self[MAX_PATH];
    DWORD handle = 0;
    if (GetModuleFileNameA(nullptr, self, MAX_PATH) == 0)
        return false;
    const DWORD size = GetFileVersionInfoSizeA(self, &handle);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoA(self, handle, size, block.data()))
        return false;
    constexpr off_t kFileSize = off_t(48) << 20;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0700);
    if (fd < 0)
        return false;
    const bool made = ::ftruncate(fd, kFileSize) == 0 &&
                      ::pwrite(fd, block.data(), block.size(), kFileSize - 4096) == ssize_t(block.size());
    ::close(fd);
    if (made)
        w32::OverrideModuleFileName("T:\\program");
    return made;
}

// The program's surroundings in the child: a private settings store and drive table, a large program
// file, the application made as the program makes it, the box desktop, and pictures held in memory.
struct AChild {
    AChild()
    {
        char pattern[] = "/tmp/gp-memory-XXXXXX";
        root = mkdtemp(pattern);
        setenv("GLIMMERPRESS_REGISTRY", (root + "/registry").c_str(), 1);
        const std::string drives = "T=" + root + ";B=" + fs::read_symlink("/proc/self/exe").parent_path().string();
        setenv("GLIMMERPRESS_DRIVES", drives.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        w32::ReloadDriveTable();
        largeProgramFile = MakeLargeProgramFile(root + "/program");
        SetFailureBoxHooks({ShowFailureBoxWith, TakeBackFailureBoxRoom});
        app = std::make_unique<TApplication>(argc, argv);
        SetGuiDesktop(&desktop);
        SetMemoryMode(0);
        host = std::make_unique<AHost>();
    }
    ~AChild()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    TFormPainter* Window(int width, int height)
    {
        auto* w = new TFormPainter(nullptr, host.get());
        w->Picture = Pattern(width, height);
        w->FramePainter->SetPictureZoom(w->Picture->GetBitmap(), dsS0100, false);
        w->UpdateStatus();
        return w;
    }
    static void Paint(const std::vector<TFormPainter*>& windows)
    {
        for (TFormPainter* w : windows)
            w->repaint();
        QCoreApplication::processEvents();
    }
    bool LastBoxSays(const char* text) const { return std::strstr(desktop.last, text) != nullptr; }
    bool LastBoxSaysMemory() const { return LastBoxSays(MessageText(miNoMemory).CStr()); }

    std::string root;
    bool largeProgramFile = false;
    int argc = 1;
    char name[16] = "test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<TApplication> app;
    ABoxDesktop desktop;
    std::unique_ptr<AHost> host;
};

struct MemoryLimit : ::testing::Test {
    void SetUp() override
    {
        if (kUnderAddressSanitizer)
            GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
    }
};

// A window painted for the first time when too little address space is left for a thread's stack: the
// toolkit's painting threads were made at start, and the painting ends (its scroll bars' lines are split
// over them).
TEST_F(MemoryLimit, PaintingWhenNoThreadCanBeMadeEnds)
{
    const int result = RunInChild(
        [] {
            AChild child;
            const std::vector<TFormPainter*> windows{child.Window(1200, 900)};
            // Room for the window's pixels, not for a thread's stack (8 MB).
            if (!LimitAddressSpace(std::size_t(6) << 20))
                return 2;
            AChild::Paint(windows);
            return 0;
        },
        kChildMs);
    EXPECT_EQ(result, 0) << "2: no limit, -1: the child hung and was killed, or crashed";
}

// Pictures enlarged until they no longer fit: each refusal is shown as a memory box, also when the
// address space is spent; a refused command gives back what it took, and a command that fits, on a
// picture left untouched, still runs afterwards.
TEST_F(MemoryLimit, EveryRefusedCommandSaysSoAndACommandThatFitsStillRuns)
{
    const int result = RunInChild(
        [] {
            AChild child;
            std::vector<TFormPainter*> windows{child.Window(800, 500), child.Window(800, 500), child.Window(800, 500)};
            AChild::Paint(windows);
            if (!LimitAddressSpace(std::size_t(320) << 20))
                return 2;

            int refused = 0;
            for (int step = 0; step < 6; ++step)
                for (int i = 0; i < 2; ++i) {
                    TFormPainter* w = windows[static_cast<std::size_t>(i)];
                    const int boxes = child.desktop.shown;
                    const std::size_t before = MappedBytes();
                    const bool done = w->Resize(w->Picture->width * 2, w->Picture->height * 2);
                    AChild::Paint(windows);
                    if (done)
                        continue;
                    ++refused;
                    if (child.desktop.shown != boxes + 1 || !child.LastBoxSaysMemory()) {
                        std::fprintf(stderr, "step %d window %d: %d boxes, last \"%s\"\n", step, i,
                                     child.desktop.shown - boxes, child.desktop.last);
                        return 3;
                    }
                    // What the command took is given back; the threads' kept scratch may have grown a little.
                    const std::size_t after = MappedBytes();
                    if (after > before + (std::size_t(16) << 20)) {
                        std::fprintf(stderr, "step %d window %d: %zu KB more mapped after the refusal\n", step,
                                     i, (after - before) >> 10);
                        return 4;
                    }
                }
            if (refused == 0)
                return 5;

            {
                const ABallast spent;
                const int boxes = child.desktop.shown;
                TFormPainter* w = windows[0];
                if (w->Resize(w->Picture->width * 2, w->Picture->height * 2))
                    return 6;
                if (child.desktop.shown != boxes + 1 || !child.LastBoxSaysMemory()) {
                    std::fprintf(stderr, "spent: %d boxes, last \"%s\"\n", child.desktop.shown - boxes,
                                 child.desktop.last);
                    return 7;
                }
            }
            const int boxes = child.desktop.shown;
            TFormPainter* untouched = windows[2];
            if (!untouched->Resize(400, 250) || untouched->Picture->width != 400)
                return 8;
            AChild::Paint(windows);
            return child.desktop.shown == boxes ? 0 : 9;
        },
        kChildMs);
    EXPECT_EQ(result, 0) << "2: no limit, 3: a refusal without its memory box, 4: a refusal kept memory, "
                            "5: nothing refused, 6: a command ran in spent memory, 7: no box in spent memory, "
                            "8: the smaller command was refused, 9: a box for it, -1: hung or crashed";
}

// Every way a failure box is shown, each refused in spent memory: a command of the picture window, the
// picture window's and the main window's handling of a notice, the help command, and a failure that
// reaches the application's handler. Each shows exactly one box that says why, and the program goes on:
// the next refusal finds its room again, and afterwards a command that fits runs without a box. The
// program file is larger than the room the box frees: the first box builds its caption in spent memory
// without reading it again.
TEST_F(MemoryLimit, EveryWayOfShowingAFailureShowsItsBoxInSpentMemory)
{
    const int result = RunInChild(
        [] {
            AChild child;
            const char* program[] = {"glimmerpress", nullptr};
            w32::InitCommandLine(1, const_cast<char**>(program));
            const std::unique_ptr<TFormQuorvane> main(new TFormQuorvane(nullptr));
            const std::vector<TFormPainter*> windows{child.Window(800, 500), child.Window(400, 250)};
            AChild::Paint(windows);
            TFormPainter* w = windows[0];
            ARefusingObject refusing;
            const std::string memory = MessageText(miNoMemory).CStr();
            if (!child.largeProgramFile || MessageBoxCaptionSuffix().Length() != 0)
                return 6;
            if (!LimitAddressSpace(std::size_t(64) << 20))
                return 2;
            const struct {
                const char* what;
                std::function<void()> refuse;
                std::string says;
            } cases[] = {
                {"picture command", [&] { w->Resize(w->Picture->width * 4, w->Picture->height * 4); }, memory},
                {"picture window notice",
                 [&] {
                     child.desktop.refuseMetrics = true;
                     SendMessageA(w->Handle(), WM_RELAYOUT, 0, 0);
                 },
                 memory},
                {"main window notice",
                 [&] {
                     child.desktop.refuseMetrics = true;
                     SendMessageA(main->Handle(), WM_RELAYOUT, 0, 0);
                 },
                 memory},
                {"help command", [&] { OpenProgramHelp(main->Handle(), THelpPage::Contents); }, memory},
                {"application handler",
                 [&] {
                     QEvent event(QEvent::User);
                     QCoreApplication::sendEvent(&refusing, &event);
                 },
                 "bad_alloc"},
            };
            for (const auto& c : cases) {
                const int boxes = child.desktop.shown;
                {
                    const ABallast spent;
                    c.refuse();
                }
                // Waiting for the next event, the program takes back the room the box gave up.
                RunIdleHandlers();
                if (child.desktop.shown != boxes + 1 || !child.LastBoxSays(c.says.c_str())) {
                    std::fprintf(stderr, "%s: %d boxes, last \"%s\"\n", c.what, child.desktop.shown - boxes,
                                 child.desktop.last);
                    return 3;
                }
            }
            if (std::strcmp(MessageBoxCaptionSuffix().CStr(), " [Vorenta Glimmerpress]") != 0)
                return 7;
            const int boxes = child.desktop.shown;
            if (!windows[1]->Resize(200, 125) || windows[1]->Picture->width != 200)
                return 4;
            AChild::Paint(windows);
            return child.desktop.shown == boxes ? 0 : 5;
        },
        kChildMs);
    EXPECT_EQ(result, 0) << "2: no limit, 3: a refusal without exactly one box saying why, 4: the command that "
                            "fits was refused, 5: a box for it, 6: no large program file, or a caption read before, "
                            "7: the caption not read from it, 1: a box's failure left its handler, -1: hung or "
                            "crashed";
}

// When not one thread can be made for Qt's painting, the application says so on stderr in one line.
TEST(PainterThreads, NoneToBeMadeIsSaidInOneLine)
{
    if (!PainterThreadPool())
        GTEST_SKIP() << "this Qt paints without a thread pool";
    const int result = RunInChild(
        [] {
            // Every thread of the pool fails to start: the system refuses a stack that small.
            PainterThreadPool()->setStackSize(1);
            char log[] = "/tmp/gp-painter-threads-XXXXXX";
            const int fd = mkstemp(log);
            if (fd < 0 || ::dup2(fd, 2) < 0)
                return 2;
            // Kept: the application's end would wait for the pool's threads that never ran.
            new AChild;
            std::ifstream in(log);
            const std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            ::unlink(log);
            std::size_t lines = 0;
            for (std::size_t at = 0; (at = said.find("no painting thread", at)) != std::string::npos; ++at)
                ++lines;
            return lines == 1 ? 0 : 3;
        },
        kChildMs);
    EXPECT_EQ(result, 0) << "2: no log file, 3: not said in exactly one line, -1: hung or crashed";
}

} // namespace
