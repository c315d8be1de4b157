// The program's windows on a desktop as a user has it: an X server with a window manager that frames
// every window (Xvfb and openbox, started here). The frames are read from X itself, not from the toolkit:
// the window manager's frame window around each of our windows.
#include "lib/Messagebox.h"
#include "platform/vcl/qt/application.h"
#include "platform/vcl/qt/desktop.h"
#include "platform/vcl/qt/input.h"
#include "platform/win32/cmdline.h"
#include "platform/win32/drives.h"
#include "platform/win32/startup.h"
#include "support/test_data.h"
#include "support/x_server.h"
#include "ui/main/ColorMatchingForm.h"
#include "ui/main/MainForm.h"
#include "ui/picture/PainterForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string kPhotos = fixture::Photos();
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

std::string skipReason;
xcb_connection_t* x = nullptr;

std::string Text(const QRect& r)
{
    return "(" + std::to_string(r.left()) + ", " + std::to_string(r.top()) + ", " + std::to_string(r.width()) + " x " +
           std::to_string(r.height()) + ")";
}

xcb_atom_t Atom(const char* name)
{
    auto* reply = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_window_t Root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

bool HasProperty(xcb_window_t window, const char* name)
{
    auto* reply = xcb_get_property_reply(x, xcb_get_property(x, 0, window, Atom(name), XCB_ATOM_ANY, 0, 4), nullptr);
    const bool has = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return has;
}

// The window manager's frame around a window: the child of the root window that holds it. Nothing while
// the window is not framed (not yet managed, or unmapped).
std::optional<QRect> Frame(QWidget* widget)
{
    xcb_window_t w = static_cast<xcb_window_t>(widget->winId());
    auto* attributes = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, w), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable)
        return std::nullopt;
    for (;;) {
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, w), nullptr);
        if (!tree)
            return std::nullopt;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == Root())
            break;
        w = parent;
    }
    if (w == static_cast<xcb_window_t>(widget->winId()))
        return std::nullopt;
    auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, w), nullptr);
    if (!g)
        return std::nullopt;
    const QRect r(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    std::free(g);
    return r;
}

// Runs the event loop until the condition holds or the time is up.
template <class Condition>
bool WaitUntil(Condition condition, int milliseconds = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The frames of the windows once the manager has framed them and they have kept still for a while (the
// program may still move them once their frame is known).
std::vector<QRect> SettledFrames(const std::vector<QWidget*>& windows)
{
    std::vector<QRect> last;
    auto read = [&] {
        std::vector<QRect> now;
        for (QWidget* w : windows)
            if (std::optional<QRect> f = Frame(w))
                now.push_back(*f);
        return now;
    };
    EXPECT_TRUE(WaitUntil([&] { return read().size() == windows.size(); })) << "windows framed";
    QElapsedTimer still;
    still.start();
    WaitUntil([&] {
        std::vector<QRect> now = read();
        if (now != last) {
            last = now;
            still.restart();
        }
        return still.elapsed() > 150;
    });
    return last;
}

QRect SettledFrame(QWidget* window)
{
    std::vector<QRect> frames = SettledFrames({window});
    return frames.empty() ? QRect() : frames[0];
}

const QRect kWorkArea(0, 0, kScreenWidth, kScreenHeight);

// The program's desktop, except that nobody is there to answer a message box: each is noted and gets its
// default answer.
class AUnattendedDesktop : public AQtDesktop {
public:
    int MessageBox(HWND, const std::string& text, const std::string& caption, UINT flags) override
    {
        boxes.push_back(caption + ": " + text);
        return DefaultMessageBoxAnswer(flags);
    }
    std::vector<std::string> boxes;
};

AUnattendedDesktop desktop;

struct Desktop : ::testing::Test {
    static void SetUpTestSuite()
    {
        if (!skipReason.empty() || !fs::exists(kPhotos + "/boats.jpg"))
            return;
        // Two photographs on the command line, as a user starts the program.
        const std::string a = kPhotos + "/boats.jpg";
        const std::string b = kPhotos + "/cups.jpg";
        char* argv[] = {const_cast<char*>("glimmerpress"), const_cast<char*>(a.c_str()), const_cast<char*>(b.c_str()),
                        nullptr};
        w32::InitCommandLine(3, argv);
        main = new TFormQuorvane(nullptr);
        FormQuorvane = main;
        main->show();
        WaitUntil([] { return main->Painters.size() == 2; }, 20000);
    }
    static void TearDownTestSuite()
    {
        FormQuorvane = nullptr;
        delete main;
        main = nullptr;
    }
    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        if (!main)
            GTEST_SKIP() << "the shared photographs are not there (" << kPhotos << ")";
        ASSERT_EQ(main->Painters.size(), 2u);
    }
    void TearDown() override
    {
        for (const std::string& box : desktop.boxes)
            ADD_FAILURE() << "message box " << box;
        desktop.boxes.clear();
    }

    // Every picture window's frame starts at or below the main window's frame.
    static void ExpectPicturesBelowTheBar()
    {
        std::vector<QWidget*> windows{main};
        for (TFormPainter* p : main->Painters)
            windows.push_back(p);
        const std::vector<QRect> frames = SettledFrames(windows);
        ASSERT_EQ(frames.size(), windows.size());
        EXPECT_EQ(frames[0].topLeft(), kWorkArea.topLeft()) << Text(frames[0]);
        EXPECT_EQ(frames[0].width(), kWorkArea.width()) << Text(frames[0]);
        EXPECT_EQ(main->Height(), frames[0].height()) << "the main window's Height is its outer height";
        for (size_t i = 1; i < frames.size(); ++i) {
            EXPECT_GE(frames[i].top(), frames[0].bottom() + 1) << "picture " << Text(frames[i]) << ", bar " << Text(frames[0]);
            EXPECT_TRUE(kWorkArea.contains(frames[i])) << Text(frames[i]);
        }
    }

    static TFormQuorvane* main;
};

TFormQuorvane* Desktop::main = nullptr;

TEST_F(Desktop, PictureWindowsOpenBelowTheMainWindow)
{
    // Those of the command line, and one opened later.
    ASSERT_TRUE(main->OpenPictureFile(AFileName("P:\\forest.jpg")));
    ExpectPicturesBelowTheBar();
    for (TFormPainter* p : main->Painters) {
        const QRect frame = SettledFrame(p);
        EXPECT_EQ(frame.size(), QSize(545, 420)) << "the design size is the outer size";
        // The layer's outer bounds are the frames the window manager drew.
        EXPECT_EQ(QRect(p->Left(), p->Top(), p->Width(), p->Height()), frame);
    }
    main->Painters[0]->CloseWithoutQuery();
    EXPECT_TRUE(WaitUntil([] { return main->Painters.size() == 2; }));
}

TEST_F(Desktop, AStoredPlacementKeepsItsFrameOpenedAndClosedAgain)
{
    std::vector<QRect> frames;
    for (int i = 0; i < 5; ++i) {
        auto form = std::make_unique<TFormColorMatch>(main);
        AForms pictures;
        pictures.push_back(main->Painters[0]);
        pictures.push_back(main->Painters[1]);
        form->SetPictures(pictures);
        QTimer::singleShot(0, form.get(), [&] {
            frames.push_back(SettledFrame(form.get()));
            form->SetModalResult(Vcl::mrCancel);
        });
        form->ShowModal();
    }
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0].size(), QSize(620, 430)) << "the design size is the outer size";
    for (const QRect& f : frames) {
        EXPECT_EQ(f, frames[0]);
        EXPECT_TRUE(kWorkArea.contains(f)) << Text(f);
    }
}

TEST_F(Desktop, TheHelpWindowOpensInsideTheWorkArea)
{
    const std::string name = "H:\\" + fs::path(GP_HELP_FILE).filename().string();
    const QWidgetList before = QApplication::topLevelWidgets();
    ASSERT_TRUE(HelpContents(main->Handle(), AMString(name.c_str())));
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible())
            window = w;
    ASSERT_NE(window, nullptr);
    const QRect frame = SettledFrame(window);
    EXPECT_TRUE(kWorkArea.contains(frame)) << Text(frame);
    window->close();
}

TEST_F(Desktop, PicturesStayBelowTheBarWhenAToolBarRowIsShown)
{
    const int before = main->Height();
    ASSERT_FALSE(main->ActionToolbarWindow->isChecked());
    main->ActionToolbarWindow->trigger();
    ASSERT_TRUE(WaitUntil([&] { return main->Height() > before; })) << "the second row makes the bar taller";
    ExpectPicturesBelowTheBar();
    main->ActionToolbarWindow->trigger();
}

TEST_F(Desktop, AMaximisedPictureCoversTheWorkAreaBelowTheBar)
{
    TFormPainter* p = main->Painters[0];
    p->SetWindowState(Vcl::wsMaximized);
    const QRect bar = SettledFrame(main);
    const QRect below(0, bar.bottom() + 1, kScreenWidth, kScreenHeight - bar.height());
    // A busy window manager may keep the old frame a while before it takes the new one.
    WaitUntil([&] { return Frame(p) == below; });
    EXPECT_EQ(SettledFrame(p), below);
    p->SetWindowState(Vcl::wsNormal);
    p->SetBounds(0, main->Height(), 545, 420);
    SettledFrame(p);
}

// The window manager has taken the screen once it names its check window on the root window.
bool WaitForWindowManager(const std::string& display)
{
    x = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(x))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (!HasProperty(Root(), "_NET_SUPPORTING_WM_CHECK")) {
        if (timer.elapsed() > 10000)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    w32::PrepareProcess();
    ::testing::InitGoogleTest(&argc, argv);
    AXServer server(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24");
    if (server.Display().empty())
        skipReason = "Xvfb could not start (scripts/install-deps installs it)";
    else if (!server.StartWindowManager() || !WaitForWindowManager(server.Display()))
        skipReason = "openbox could not start (scripts/install-deps installs it)";
    if (!skipReason.empty())
        return RUN_ALL_TESTS();

    // A private settings store, runtime folder and drive table.
    char pattern[] = "/tmp/gp-desktop-XXXXXX";
    const std::string root = mkdtemp(pattern);
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("GLIMMERPRESS_REGISTRY", (root + "/registry").c_str(), 1);
    setenv("GLIMMERPRESS_RUNTIME_DIR", (root + "/run").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    // B: this program with its version block, P: the photographs, H: the program's help file.
    const std::string drives = "B=" + fs::read_symlink("/proc/self/exe").parent_path().string() + ";P=" + kPhotos +
                               ";H=" + fs::path(GP_HELP_FILE).parent_path().string() + ";Z=";
    setenv("GLIMMERPRESS_DRIVES", drives.c_str(), 1);
    w32::ReloadDriveTable();
    int result = 1;
    {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
        TApplication app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        SetGuiDesktop(&desktop);
        InstallQtCursors();
        result = RUN_ALL_TESTS();
    }
    xcb_disconnect(x);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return result;
}
