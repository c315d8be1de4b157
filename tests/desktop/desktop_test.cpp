// The program's windows on a desktop as a user has it: an X server with a window manager that frames
// every window (Xvfb and openbox, started here). The frames are read from X itself, not from the toolkit:
// the window manager's frame window around each of our windows.
#include "lib/Messagebox.h"
#include "platform/vcl/qt/application.h"
#include "platform/vcl/qt/controlbar.h"
#include "platform/vcl/qt/desktop.h"
#include "platform/vcl/qt/input.h"
#include "platform/win32/cmdline.h"
#include "platform/win32/drives.h"
#include "platform/win32/startup.h"
#include "support/counting_clipboard.h"
#include "support/shown_form.h"
#include "support/test_data.h"
#include "support/wait_until.h"
#include "support/x_server.h"
#include "support/events_while_waiting.h"
#include "support/x_values.h"
#include "ui/adjust/RGBDialog.h"
#include "ui/colorpicker/ColorSelectionForm.h"
#include "ui/main/AboutDialog.h"
#include "ui/main/ColorMatchingForm.h"
#include "ui/main/MainForm.h"
#include "ui/main/SetupDialog.h"
#include "ui/picture/PainterForm.h"

#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
    return XAtom(x, name);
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

// The atoms of a window's list property (empty when it has none).
std::vector<xcb_atom_t> AtomList(xcb_window_t window, const char* name)
{
    return XValues(x, window, Atom(name), XCB_ATOM_ATOM);
}

// The window manager's own view: the window is maximised both ways.
bool MaximisedByTheManager(QWidget* widget)
{
    const std::vector<xcb_atom_t> state = AtomList(static_cast<xcb_window_t>(widget->winId()), "_NET_WM_STATE");
    auto has = [&](const char* name) { return std::find(state.begin(), state.end(), Atom(name)) != state.end(); };
    return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

// A message of the type about the window to the window manager (to the root window, which the program never
// sees), with its values.
void TellTheManager(xcb_window_t about, const char* type, std::initializer_list<uint32_t> values)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = about;
    message.type = Atom(type);
    std::copy(values.begin(), values.end(), message.data.data32);
    xcb_send_event(x, 0, Root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x);
}

xcb_window_t IdOf(QWidget* widget)
{
    return static_cast<xcb_window_t>(widget->winId());
}

enum AStateAction : uint32_t { kRemove = 0, kAdd = 1, kToggle = 2 };

// Asks the window manager to maximise or restore a window as a pager or the frame's button does: a
// message to the root window, which the program never sees.
void AskTheManager(QWidget* widget, AStateAction action)
{
    // From a user's tool (2).
    TellTheManager(IdOf(widget), "_NET_WM_STATE",
                   {action, Atom("_NET_WM_STATE_MAXIMIZED_VERT"), Atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2});
}

// Asks the window manager to minimise a window, as the frame's button does.
void MinimiseByTheManager(QWidget* widget)
{
    TellTheManager(IdOf(widget), "WM_CHANGE_STATE", {3}); // iconic
}

// Where a window's client area starts on the screen, as X has it.
std::optional<QPoint> ClientOrigin(QWidget* window)
{
    auto* at = xcb_translate_coordinates_reply(
        x, xcb_translate_coordinates(x, static_cast<xcb_window_t>(window->winId()), Root(), 0, 0), nullptr);
    if (!at)
        return std::nullopt;
    const QPoint origin(at->dst_x, at->dst_y);
    std::free(at);
    return origin;
}

// A popup on the screen, as X has it: the popup's own window, which no manager frames. Nothing while it
// is not mapped.
std::optional<QRect> PopupOnScreen(QWidget* popup)
{
    const auto w = static_cast<xcb_window_t>(popup->winId());
    auto* attributes = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, w), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    auto* g = viewable ? xcb_get_geometry_reply(x, xcb_get_geometry(x, w), nullptr) : nullptr;
    const std::optional<QPoint> origin = viewable ? ClientOrigin(popup) : std::nullopt;
    const std::optional<QRect> r =
        g && origin ? std::optional<QRect>(QRect(*origin, QSize(g->width, g->height))) : std::nullopt;
    std::free(g);
    return r;
}

// The window manager's frame around a window: the child of the root window that holds it. Nothing while
// the window is not framed (not yet managed, or unmapped), nor while that child does not hold all of the
// window: openbox draws a minimised window's way back as a title bar that climbs from below the screen,
// step by step, and a manager kept waiting for a processor may leave one step standing for many reads.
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
    auto* inner = xcb_get_geometry_reply(x, xcb_get_geometry(x, static_cast<xcb_window_t>(widget->winId())), nullptr);
    const std::optional<QPoint> origin = ClientOrigin(widget);
    std::optional<QRect> r;
    if (g && inner && origin) {
        const QRect frame(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        if (frame.contains(QRect(*origin, QSize(inner->width, inner->height))))
            r = frame;
    }
    std::free(g);
    std::free(inner);
    return r;
}

// The frames of the windows once the manager has framed them and they have kept still (the program may
// still move them once their frame is known).
std::vector<QRect> SettledFrames(const std::vector<QWidget*>& windows)
{
    auto read = [&] {
        std::vector<QRect> now;
        for (QWidget* w : windows)
            if (std::optional<QRect> f = Frame(w))
                now.push_back(*f);
        return now;
    };
    EXPECT_TRUE(WaitUntil([&] { return read().size() == windows.size(); })) << "windows framed";
    AStillness<std::vector<QRect>> frames;
    EXPECT_TRUE(WaitUntil([&] { return frames.Take(read()); })) << "windows kept still";
    return frames.Last();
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

bool HasTheKeys(QWidget* window);
std::string KeysHolder();
void WaitForTheManager();

struct Desktop : ::testing::Test {
    static void SetUpTestSuite()
    {
        if (!skipReason.empty())
            return;
        // Two photographs on the command line, as a user starts the program.
        const std::string a = kPhotos + "/boats.jpg";
        const std::string b = kPhotos + "/cups.jpg";
        char* argv[] = {const_cast<char*>("glimmerpress"), const_cast<char*>(a.c_str()), const_cast<char*>(b.c_str()),
                        nullptr};
        w32::InitCommandLine(3, argv);
        Start();
    }
    static void TearDownTestSuite()
    {
        FormQuorvane = nullptr;
        delete main;
        main = nullptr;
    }
    static void Start()
    {
        main = new TFormQuorvane(nullptr);
        FormQuorvane = main;
        main->show();
        if (!WaitUntil([] { return main->Painters.size() == 2; }))
            return;
        // The manager activates each picture as it maps it, and the picture activated last comes first in
        // the list: the start is over once the manager has framed both and done with their maps, and the
        // toolkit has caught up with where the server's focus went.
        EXPECT_TRUE(WaitUntil([] { return Frame(main->Painters[0]) && Frame(main->Painters[1]); })) << "pictures framed";
        WaitForTheManager();
        EXPECT_TRUE(WaitUntil([] {
            QWidget* active = QApplication::activeWindow();
            return active && HasTheKeys(active);
        })) << KeysHolder();
    }
    // The user closes the program (which stores what it keeps) and starts it again with the same pictures.
    static void Restart()
    {
        main->Close();
        TearDownTestSuite();
        Start();
        SettledFrames({main, main->Painters[0], main->Painters[1]});
    }
    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        ASSERT_NE(main, nullptr);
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
        // The bar as the program sized it last: a busy manager may still hold its frames still a while
        // before it takes the bar's new height.
        EXPECT_TRUE(WaitUntil([] {
            const std::optional<QRect> bar = Frame(main);
            return bar && bar->height() == main->Height();
        })) << "the manager gave the bar the height " << main->Height();
        // The pictures follow the bar once its new frame is there: a busy program takes a while.
        WaitUntil([&] {
            std::vector<std::optional<QRect>> now;
            for (QWidget* w : windows)
                now.push_back(Frame(w));
            return std::all_of(now.begin(), now.end(), [](const auto& f) { return f.has_value(); }) &&
                   std::all_of(now.begin() + 1, now.end(), [&](const auto& f) { return f->top() > now[0]->bottom(); });
        });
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
    const QRect bar = SettledFrame(main);
    for (const QRect& f : frames) {
        EXPECT_EQ(f, frames[0]);
        EXPECT_TRUE(kWorkArea.contains(f)) << Text(f);
        EXPECT_GE(f.top(), bar.bottom() + 1) << "below the bar " << Text(bar) << ": " << Text(f);
    }
}

// The help window, opened from the main window.
QWidget* OpenHelpWindow()
{
    const std::string name = "H:\\" + fs::path(GP_HELP_FILE).filename().string();
    const QWidgetList before = QApplication::topLevelWidgets();
    EXPECT_TRUE(HelpContents(Desktop::main->Handle(), AMString(name.c_str())));
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible())
            window = w;
    return window;
}

TEST_F(Desktop, TheHelpWindowOpensInTheWorkAreaBelowTheBar)
{
    QWidget* window = OpenHelpWindow();
    ASSERT_NE(window, nullptr);
    const QRect frame = SettledFrame(window);
    EXPECT_TRUE(kWorkArea.contains(frame)) << Text(frame);
    const QRect bar = SettledFrame(main);
    EXPECT_GE(frame.top(), bar.bottom() + 1) << "help " << Text(frame) << ", bar " << Text(bar);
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
    ASSERT_TRUE(WaitUntil([&] { return main->Height() == before; }));
    ExpectPicturesBelowTheBar();
}

// The part of the work area below the bar as it stands.
QRect BelowTheBar()
{
    const QRect bar = SettledFrame(Desktop::main);
    return QRect(0, bar.bottom() + 1, kScreenWidth, kScreenHeight - bar.bottom() - 1);
}

// The window is maximised below the bar, in the program's view and the window manager's.
void ExpectMaximisedBelowTheBar(TFormPainter* p)
{
    const QRect below = BelowTheBar();
    // A busy window manager may keep the old frame a while before it takes the new one, and a busy program
    // hears of the new state a while after the manager wrote it.
    WaitUntil([&] { return Frame(p) == below && MaximisedByTheManager(p) && p->WindowState() == Vcl::wsMaximized; });
    EXPECT_EQ(SettledFrame(p), below);
    EXPECT_TRUE(MaximisedByTheManager(p)) << "the frame's button offers to restore";
    EXPECT_EQ(p->WindowState(), Vcl::wsMaximized);
}

void ExpectRestoredTo(TFormPainter* p, const QRect& before)
{
    WaitUntil([&] { return Frame(p) == before && !MaximisedByTheManager(p) && p->WindowState() == Vcl::wsNormal; });
    EXPECT_EQ(SettledFrame(p), before);
    EXPECT_FALSE(MaximisedByTheManager(p));
    EXPECT_EQ(p->WindowState(), Vcl::wsNormal);
}

TEST_F(Desktop, MaximisingAndRestoringKeepTheBarFreeWhoeverAsks)
{
    TFormPainter* p = main->Painters[0];
    const QRect before = SettledFrame(p);
    ASSERT_EQ(before.size(), QSize(545, 420));
    const struct {
        const char* name;
        std::function<void()> maximise, restore;
    } askers[] = {
        {"the window manager (the frame's button, its menu, a pager)", [&] { AskTheManager(p, kAdd); },
         [&] { AskTheManager(p, kRemove); }},
        {"the window manager toggling", [&] { AskTheManager(p, kToggle); }, [&] { AskTheManager(p, kToggle); }},
        {"the program", [&] { p->SetWindowState(Vcl::wsMaximized); }, [&] { p->SetWindowState(Vcl::wsNormal); }},
    };
    for (const auto& a : askers) {
        SCOPED_TRACE(a.name);
        a.maximise();
        ExpectMaximisedBelowTheBar(p);
        ExpectPicturesBelowTheBar();
        // Asked again, the window stays as it is.
        AskTheManager(p, kAdd);
        p->SetWindowState(Vcl::wsMaximized);
        ExpectMaximisedBelowTheBar(p);
        a.restore();
        ExpectRestoredTo(p, before);
    }
}

TEST_F(Desktop, MaximisedAndTiledWindowsFollowTheBarAsItGrowsAndShrinks)
{
    // Two windows tiled one above the other, and a third maximised over them.
    main->ActionWindowTileVertical->trigger();
    ASSERT_TRUE(main->OpenPictureFile(AFileName("P:\\forest.jpg")));
    TFormPainter* maximised = main->Painters[0];
    const QRect before = SettledFrame(maximised);
    AskTheManager(maximised, kAdd);
    ExpectMaximisedBelowTheBar(maximised);
    const std::vector<QWidget*> tiled{main->Painters[1], main->Painters[2]};

    auto expectTiles = [&] {
        const QRect below = BelowTheBar();
        const std::vector<QRect> frames = SettledFrames(tiled);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_FALSE(frames[0].intersects(frames[1])) << Text(frames[0]) << " " << Text(frames[1]);
        for (const QRect& f : frames) {
            EXPECT_EQ(f.width(), kScreenWidth) << Text(f);
            EXPECT_EQ(f.height(), below.height() / 2) << Text(f);
        }
        EXPECT_EQ(std::min(frames[0].top(), frames[1].top()), below.top());
    };
    expectTiles();
    const int height = main->Height();
    for (bool grow : {true, false}) {
        SCOPED_TRACE(grow ? "the second tool-bar row shown" : "the second tool-bar row hidden");
        main->ActionToolbarWindow->trigger();
        ASSERT_TRUE(WaitUntil([&] { return grow ? main->Height() > height : main->Height() == height; }));
        ExpectMaximisedBelowTheBar(maximised);
        expectTiles();
        ExpectPicturesBelowTheBar();
    }
    // The maximised window comes back at the size it had, below the bar.
    AskTheManager(maximised, kRemove);
    WaitUntil([&] { return !MaximisedByTheManager(maximised) && Frame(maximised) && Frame(maximised)->size() == before.size(); });
    EXPECT_EQ(SettledFrame(maximised).size(), before.size());
    ExpectPicturesBelowTheBar();
    maximised->CloseWithoutQuery();
    EXPECT_TRUE(WaitUntil([] { return main->Painters.size() == 2; }));
}

// A rectangle of a widget of a window of the program, on the screen.
QRect OnScreen(QWidget* widget, const QRect& r)
{
    return r.translated(widget->mapTo(widget->window(), QPoint()) + ClientOrigin(widget->window()).value_or(QPoint()));
}

// Opens a popup (open gives it) and closes it again: it opens with its top within the row of what opens it
// (a menu's frame may stand a little above its item). What it covered on the screen.
QRect ExpectOpensAtItsOpener(const std::function<QWidget*()>& open, const std::function<void()>& close,
                             const std::function<QRect()>& opener)
{
    const QPointer<QWidget> popup = open();
    if (!popup || !WaitUntil([&] { return PopupOnScreen(popup).has_value(); })) {
        ADD_FAILURE() << "the popup did not open";
        return {};
    }
    const QRect opened = *PopupOnScreen(popup);
    const QRect at = opener();
    EXPECT_GE(opened.top(), at.top() - 4) << Text(opened) << " opened by " << Text(at);
    EXPECT_LE(opened.top(), at.bottom() + 1) << Text(opened) << " opened by " << Text(at);
    close();
    EXPECT_TRUE(WaitUntil([&] { return !popup || !PopupOnScreen(popup); })) << "closed";
    return opened;
}

// Asks the window manager to move a window's frame, as a user's drag by its title does.
void MoveByTheManager(QWidget* widget, const QPoint& frameTopLeft)
{
    // North-west gravity, x and y, from a user's tool.
    TellTheManager(IdOf(widget), "_NET_MOVERESIZE_WINDOW",
                   {1 | 1u << 8 | 1u << 9 | 2u << 12, uint32_t(frameTopLeft.x()), uint32_t(frameTopLeft.y())});
    // Done once the toolkit knows the window's new place too.
    EXPECT_TRUE(WaitUntil([&] {
        const std::optional<QRect> frame = Frame(widget);
        return frame && frame->topLeft() == frameTopLeft && widget->mapToGlobal(QPoint()) == ClientOrigin(widget);
    })) << "moved to " << frameTopLeft.x() << ", " << frameTopLeft.y();
}

TEST_F(Desktop, TheBarsMenusAndFileListOpenAtWhatOpensThem)
{
    // With the bar's strip reserved: a maximised picture stays below the bar all along.
    ASSERT_TRUE(HasProperty(static_cast<xcb_window_t>(main->winId()), "_NET_WM_STRUT_PARTIAL"));
    TFormPainter* p = main->Painters[0];
    const QRect before = SettledFrame(p);
    AskTheManager(p, kAdd);
    ExpectMaximisedBelowTheBar(p);

    QMenuBar* bar = main->MainMenu;
    QComboBox* files = main->ComboFiles;
    const struct {
        const char* name;
        std::function<QWidget*()> open;
        std::function<void()> close;
        std::function<QRect()> opener;
    } popups[] = {
        {"a menu of the menu bar",
         [&] {
             bar->setActiveAction(main->MenuFile->menuAction());
             return main->MenuFile;
         },
         [&] { main->MenuFile->hide(); },
         [&] { return OnScreen(bar, bar->actionGeometry(main->MenuFile->menuAction())); }},
        {"a submenu of its first item",
         [&] {
             bar->setActiveAction(main->MenuTransform->menuAction());
             WaitUntil([&] { return PopupOnScreen(main->MenuTransform).has_value(); });
             main->MenuTransform->setActiveAction(main->MenuTransformRotate->menuAction());
             return main->MenuTransformRotate;
         },
         [&] {
             main->MenuTransformRotate->hide();
             main->MenuTransform->hide();
         },
         [&] {
             return OnScreen(main->MenuTransform,
                             main->MenuTransform->actionGeometry(main->MenuTransformRotate->menuAction()));
         }},
        {"the file list",
         [&] {
             files->showPopup();
             return files->view()->window();
         },
         [&] { files->hidePopup(); }, [&] { return OnScreen(files, files->rect()); }},
    };
    for (const auto& popup : popups) {
        SCOPED_TRACE(popup.name);
        ExpectOpensAtItsOpener(popup.open, popup.close, popup.opener);
        ExpectMaximisedBelowTheBar(p);
    }
    AskTheManager(p, kRemove);
    ExpectRestoredTo(p, before);
}

// Opens a combo box's list and closes it again: it opens on its box and covers it across.
void ExpectListOnItsBox(QComboBox* combo)
{
    const QRect box = OnScreen(combo, combo->rect());
    const QRect list = ExpectOpensAtItsOpener(
        [&] {
            combo->showPopup();
            return combo->view()->window();
        },
        [&] { combo->hidePopup(); }, [&] { return box; });
    EXPECT_LE(list.left(), box.left()) << Text(list) << " opened by " << Text(box);
    EXPECT_GE(list.right(), box.right()) << Text(list) << " opened by " << Text(box);
}

TEST_F(Desktop, TheFileListFillsItsRowFromWhereItsBandIsDroppedAndComesBackThere)
{
    Vcl::TControlBar* bar = main->ControlBar;
    QToolBar* band = main->ToolbarFileList;
    const int designedLeft = bar->BandLeft(band);
    const int designedTop = bar->BandTop(band);
    // The user drags the band by its grip, left of the box.
    auto drag = [&](const QPoint& by) {
        const QPoint grip(band->x() - Vcl::TControlBar::InsetLeft / 2, band->y() + band->height() / 2);
        for (auto [type, at] : {std::pair{QEvent::MouseButtonPress, grip}, std::pair{QEvent::MouseMove, grip + by},
                                std::pair{QEvent::MouseButtonRelease, grip + by}}) {
            QMouseEvent e(type, at, bar->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &e);
        }
    };
    // The box takes the room from where its band stands to the bar's right edge, and its list opens on it.
    auto expectFits = [&] {
        SettledFrame(main);
        EXPECT_EQ(band->x() + band->width() + Vcl::TControlBar::InsetRight, bar->width());
        EXPECT_EQ(main->ComboFiles->width(), band->width());
        const QRect box = OnScreen(main->ComboFiles, main->ComboFiles->rect());
        const QRect edge = OnScreen(bar, bar->rect());
        EXPECT_LE(box.right(), edge.right()) << "box " << Text(box) << ", bar " << Text(edge);
        ExpectListOnItsBox(main->ComboFiles);
    };
    const struct {
        const char* name;
        QPoint by;
        int row;
    } drops[] = {
        {"right in its row", {240, 0}, 0},
        {"onto a row of its own", {-300, bar->RowHeight()}, 1},
    };
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.name);
        const int left = bar->BandLeft(band) + drop.by.x();
        const int top = drop.row * bar->RowHeight() + Vcl::TControlBar::InsetTop;
        drag(drop.by);
        EXPECT_EQ(bar->BandLeft(band), left);
        EXPECT_EQ(bar->BandTop(band), top);
        expectFits();
        Restart();
        bar = main->ControlBar;
        band = main->ToolbarFileList;
        EXPECT_EQ(bar->BandLeft(band), left) << "after a restart";
        EXPECT_EQ(bar->BandTop(band), top) << "after a restart";
        expectFits();
    }
    // Back where it was, for the tests that follow and the next start.
    bar->SetBandTop(band, designedTop);
    bar->SetBandLeft(band, designedLeft);
    main->SaveToolbarLayout();
    ExpectPicturesBelowTheBar();
}

TEST_F(Desktop, PopupsOfAWindowOverTheBarsStripOpenAtWhatOpensThem)
{
    const int strip = SettledFrame(main).bottom() + 1;
    // Each window dragged by its title to the top of the screen.
    auto moveUp = [](QWidget* window) {
        const std::optional<QRect> frame = Frame(window);
        ASSERT_TRUE(frame);
        MoveByTheManager(window, QPoint(frame->left(), 0));
    };
    // The RGB dialog's preset list.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = ShownForm<TDialogRGB>();
        if (!dialog)
            return;
        shown = true;
        SettledFrame(dialog);
        moveUp(dialog);
        const QRect box = OnScreen(dialog->ComboRec, dialog->ComboRec->rect());
        EXPECT_LT(box.top(), strip) << Text(box) << " over the bar's strip";
        ExpectListOnItsBox(dialog->ComboRec);
        dialog->SetModalResult(Vcl::mrCancel);
    });
    main->ActionEffectRGB->Execute();
    EXPECT_TRUE(shown) << "the dialog was shown";

    // The context menu of the help window's page, asked for with the mouse.
    QWidget* help = OpenHelpWindow();
    ASSERT_NE(help, nullptr);
    SettledFrame(help);
    moveUp(help);
    auto* page = help->findChild<QTextBrowser*>();
    ASSERT_NE(page, nullptr);
    const QPoint inside(20, 10);
    const QPoint at = page->viewport()->mapToGlobal(inside);
    EXPECT_LT(at.y(), strip) << "over the bar's strip";
    ExpectOpensAtItsOpener(
        [&] {
            QContextMenuEvent e(QContextMenuEvent::Mouse, inside, at);
            QCoreApplication::sendEvent(page->viewport(), &e);
            return QApplication::activePopupWidget();
        },
        [] {
            if (QWidget* menu = QApplication::activePopupWidget())
                menu->close();
        },
        [&] { return QRect(at, QSize(1, 1)); });
    help->close();
}

TEST_F(Desktop, AMinimisedPictureComesBackThroughItsEntryInTheFileListWhereverItStands)
{
    TFormPainter* front = main->Painters[0];
    TFormPainter* other = main->Painters[1];
    const QRect before = SettledFrame(front);
    // With the other picture minimised, the manager activates no picture when the front one is
    // minimised: it stays first in the list.
    MinimiseByTheManager(other);
    ASSERT_TRUE(WaitUntil([&] { return other->isMinimized() && !Frame(other); }));
    const struct {
        const char* name;
        bool maximised;
        std::function<void()> minimise;
    } ways[] = {
        {"normal, minimised by the manager", false, [&] { MinimiseByTheManager(front); }},
        {"maximised, minimised by the manager", true, [&] { MinimiseByTheManager(front); }},
        {"maximised, all minimised by the program", true, [&] { main->ActionWindowMinimizeAll->trigger(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        if (way.maximised) {
            AskTheManager(front, kAdd);
            ExpectMaximisedBelowTheBar(front);
        }
        way.minimise();
        ASSERT_TRUE(WaitUntil([&] { return front->isMinimized() && !Frame(front); }));
        ASSERT_EQ(main->Painters[0], front);
        emit main->ComboFiles->activated(0);
        ASSERT_TRUE(WaitUntil([&] { return Frame(front).has_value(); })) << "shown again";
        if (way.maximised) {
            ExpectMaximisedBelowTheBar(front);
            AskTheManager(front, kRemove);
        }
        ExpectRestoredTo(front, before);
    }
    // Further down the list.
    ASSERT_EQ(main->Painters[1], other);
    emit main->ComboFiles->activated(1);
    ASSERT_TRUE(WaitUntil([&] { return Frame(other).has_value() && main->Painters[0] == other; }));
    ExpectPicturesBelowTheBar();
}

TEST_F(Desktop, BoundsOfARestoreThatTheManagerOvertookAreNotTakenLater)
{
    TFormPainter* p = main->Painters[0];
    const QRect before = SettledFrame(p);
    AskTheManager(p, kAdd);
    ExpectMaximisedBelowTheBar(p);
    // The program asks the window back to normal at other bounds, and before its wish goes out the window
    // is minimised (Qt has learnt that first): the newer wish stands.
    p->SetWindowState(Vcl::wsNormal);
    p->SetBounds(before.left() + 100, before.top() + 50, 400, 300);
    p->showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return p->WindowState() == Vcl::wsMinimized; })) << "the wish went";
    // Qt asks the manager to restore the window, minimise it and maximise it again: the window is done
    // once the manager has done all three and Qt has learnt the outcome: for a second on end, since the
    // manager holds the window maximised too before it has taken the first (a busy one takes a while).
    auto since = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] {
        if (Frame(p) || !MaximisedByTheManager(p) || !p->isMinimized())
            since = std::chrono::steady_clock::now();
        return std::chrono::steady_clock::now() - since > std::chrono::seconds(1);
    }));
    // Later the user brings it back and restores it: it takes its own normal frame.
    p->Restore();
    ExpectMaximisedBelowTheBar(p);
    AskTheManager(p, kRemove);
    ExpectRestoredTo(p, before);
}

// What the screen shows of a window's client area: the root window's pixels there, so whatever covers
// the window or was never drawn shows as it is.
QImage ScreenPixels(QWidget* window)
{
    auto* at = xcb_translate_coordinates_reply(
        x, xcb_translate_coordinates(x, static_cast<xcb_window_t>(window->winId()), Root(), 0, 0), nullptr);
    if (!at)
        return {};
    const QRect r(at->dst_x, at->dst_y, window->width(), window->height());
    std::free(at);
    auto* image = xcb_get_image_reply(x,
                                      xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, Root(), int16_t(r.x()), int16_t(r.y()),
                                                    uint16_t(r.width()), uint16_t(r.height()), ~0u),
                                      nullptr);
    if (!image)
        return {};
    // 24-bit depth comes as 32 bits a pixel, blue first.
    QImage shot = xcb_get_image_data_length(image) == r.width() * r.height() * 4
                      ? QImage(xcb_get_image_data(image), r.width(), r.height(), QImage::Format_RGB32).copy()
                      : QImage();
    std::free(image);
    return shot;
}

// The share of pixels that two pictures of the same size have alike.
double SharedPixels(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return 0;
    const QImage one = a.convertToFormat(QImage::Format_RGB32);
    const QImage other = b.convertToFormat(QImage::Format_RGB32);
    long same = 0;
    for (int row = 0; row < one.height(); ++row)
        for (int col = 0; col < one.width(); ++col)
            same += (one.pixel(col, row) & 0xFFFFFF) == (other.pixel(col, row) & 0xFFFFFF);
    return double(same) / (double(one.width()) * one.height());
}

TEST_F(Desktop, TheColourPickerIsDrawnOnTheScreen)
{
    // Opened as a user opens it: from the preferences' background colour button.
    QImage screen;
    QImage drawn;
    QTimer::singleShot(0, [&] {
        auto* setup = ShownForm<TDialogSetup>();
        ASSERT_NE(setup, nullptr);
        QTimer::singleShot(0, [&, setup] {
            auto* picker = ShownForm<TFormColorSelection>();
            if (picker) {
                SettledFrame(picker);
                drawn = picker->grab().toImage();
                WaitUntil([&] {
                    screen = ScreenPixels(picker);
                    return SharedPixels(screen, drawn) > 0.98;
                });
                picker->SetModalResult(Vcl::mrCancel);
            }
            setup->ButtonClose->click();
        });
        setup->ButtonSelBgcolor->click();
    });
    main->ActionPreferenceSetup->Execute();
    ASSERT_FALSE(drawn.isNull()) << "the picker was shown";
    EXPECT_GT(SharedPixels(screen, drawn), 0.98) << "the screen shows what the picker drew";
}

TEST_F(Desktop, PasteFollowsWhatAnotherProgramCopiesWithoutAskingTheServerAtEachWait)
{
    ACountingClipboard clipboard;
    TAction* const paste = main->ActionSelPasteFromClipboardNew;
    // The enabling as the program runs it whenever it is about to wait for events.
    auto pasteOn = [&] {
        RunIdleHandlers();
        return paste->isEnabled();
    };
    {
        testproc::Child picture({GP_CLIPBOARD_OWNER});
        ASSERT_TRUE(WaitUntil(pasteOn)) << "another program's picture";
        testproc::Child text({GP_CLIPBOARD_OWNER, "text"});
        EXPECT_TRUE(WaitUntil([&] { return !pasteOn(); })) << "another program's text after it";
    }
    testproc::Child picture({GP_CLIPBOARD_OWNER});
    ASSERT_TRUE(WaitUntil(pasteOn)) << "another program's picture again";
    // While nothing changes, the waits ask the server nothing of the clipboard.
    const int asked = clipboard.asked;
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(pasteOn());
    }
    EXPECT_EQ(clipboard.asked, asked);
    // The program that copied ends, and its picture with it.
    picture.KillNow();
    EXPECT_TRUE(WaitUntil([&] { return !pasteOn(); })) << "the copying program ended";
}

// The requests the program has sent the server on its connection so far, those of these readings left out.
uint64_t ProgramRequests()
{
    static uint64_t readings = 0;
    xcb_connection_t* program = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(program);
    std::free(xcb_get_input_focus_reply(program, cookie, nullptr));
    return cookie.sequence - ++readings;
}

// The same once the program has answered what came so far: the count kept still while its turns ran, longer
// than the half second between its checks of a size it asked.
uint64_t SettledProgramRequests()
{
    for (uint64_t last = ProgramRequests();;) {
        WaitUntil([] { return false; }, 700);
        const uint64_t now = ProgramRequests();
        if (now == last)
            return now;
        last = now;
    }
}

// Another program's windows that open and close change the manager's list of clients, which takes in none
// of the program's windows and moves no strip: the program reads the list once per change and asks nothing
// of the bar (four requests a window; a reading of the list for each who asks made six, and the bar's answer
// to each change twenty-four). The windows take no keys, whose coming and going cost requests of their own.
TEST_F(Desktop, AnotherProgramsWindowsCostTheProgramFewRequests)
{
    WaitForTheManager();
    auto listed = [](xcb_window_t w) {
        const std::vector<uint32_t> clients = XValues(x, Root(), Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
        return std::find(clients.begin(), clients.end(), w) != clients.end();
    };
    // What each window costs: the middle of several, as a busy moment may cost the program a few requests
    // more for one of them.
    std::vector<uint64_t> costs;
    for (int i = 0; i < 9; ++i) {
        const uint64_t before = SettledProgramRequests();
        const xcb_window_t elsewhere = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, elsewhere, Root(), 600, 300, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Its hints to the manager: the input flag set, and no input (no keys); a desktop's window, stacked
        // below every other, so that it covers none of the program's.
        const uint32_t hints[9] = {1, 0};
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, elsewhere, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
        const xcb_atom_t desktopType = Atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, elsewhere, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                            &desktopType);
        xcb_map_window(x, elsewhere);
        xcb_flush(x);
        ASSERT_TRUE(WaitUntil([&] { return listed(elsewhere); })) << "the manager listed the window";
        SettledProgramRequests();
        xcb_destroy_window(x, elsewhere);
        xcb_flush(x);
        ASSERT_TRUE(WaitUntil([&] { return !listed(elsewhere); })) << "the manager let the window go";
        costs.push_back(SettledProgramRequests() - before);
    }
    std::vector<uint64_t> sorted = costs;
    std::sort(sorted.begin(), sorted.end());
    std::string each;
    for (uint64_t cost : costs)
        each += " " + std::to_string(cost);
    EXPECT_LE(sorted[sorted.size() / 2], 5u) << "requests a window:" << each;
}

// The window that holds the keyboard focus on the X server: where the keyboard's keys go.
xcb_window_t InputFocus()
{
    auto* reply = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return focus;
}

// The window has the keys: the server's keyboard focus, and the toolkit holds it active.
bool HasTheKeys(QWidget* window)
{
    return InputFocus() == static_cast<xcb_window_t>(window->winId()) && QApplication::activeWindow() == window;
}

std::string KeysHolder()
{
    const QWidget* active = QApplication::activeWindow();
    return "the server's focus is on window " + std::to_string(InputFocus()) + ", the toolkit holds " +
           (active ? active->objectName().toStdString() + " (" + std::to_string(active->winId()) + ")" : "none") +
           " active";
}

// Returns once the window manager has done what the program asked of it so far: the program's turns that
// were due have run, the server has its requests (a round trip on its connection), and the manager has
// answered a request of the test's that came after them (the frame it would give a window it does not
// manage).
void WaitForTheManager()
{
    QCoreApplication::processEvents();
    xcb_connection_t* program = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    std::free(xcb_get_input_focus_reply(program, xcb_get_input_focus(program), nullptr));
    const xcb_window_t probe = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, probe, Root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    TellTheManager(probe, "_NET_REQUEST_FRAME_EXTENTS", {});
    EXPECT_TRUE(WaitUntil([&] { return HasProperty(probe, "_NET_FRAME_EXTENTS"); })) << "the manager answered";
    xcb_destroy_window(x, probe);
    xcb_flush(x);
}

// Gives a window the keys as the program's commands do, and waits until it has them.
void GiveTheKeys(Vcl::TForm* window)
{
    window->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return HasTheKeys(window); })) << KeysHolder();
}

// A modal dialog of the window's, which takes the keys as it opens, closed by its button.
void RunTheAboutDialog(Vcl::TForm* owner)
{
    bool shown = false;
    WhenShown<TDialogAbout>([&](TDialogAbout& dialog) {
        shown = true;
        EXPECT_TRUE(WaitUntil([&] { return HasTheKeys(&dialog); })) << "the dialog has the keys; " << KeysHolder();
        dialog.ButtonOk->click();
    });
    TDialogAbout::Execute(owner);
    EXPECT_TRUE(shown);
}

// A modal dialog of a window's, shown while another window has the keys (a dialog of the front picture's
// opened from the bar's menu) and closed by its button; `after` runs once it has gone, as the code that ran
// it goes on.
void RunADialog(Vcl::TForm* keys, Vcl::TForm* owner, const std::function<void()>& after)
{
    GiveTheKeys(keys);
    RunTheAboutDialog(owner);
    after();
}

// The manager gives the keys to the dialog's owner as it goes (openbox does); the window that had them as
// the dialog opened takes them back.
TEST_F(Desktop, AClosingDialogGivesTheKeysBackToTheWindowThatHadThemAsItOpened)
{
    RunADialog(main, main->Painters[0], [] {});
    EXPECT_TRUE(WaitUntil([&] { return HasTheKeys(main); })) << KeysHolder();
    WaitForTheManager();
    EXPECT_TRUE(HasTheKeys(main)) << "and keeps them; " << KeysHolder();
}

// The code that ran the dialog gives a window the keys itself, as every command of the program ends: they
// stay there.
TEST_F(Desktop, AClosingDialogLeavesTheKeysWhereTheCodeThatRanItGaveThem)
{
    TFormPainter* picture = main->Painters[0];
    RunADialog(main, main, [&] { GiveTheKeys(picture); });
    WaitForTheManager();
    EXPECT_TRUE(HasTheKeys(picture)) << KeysHolder();
}

// Alt and a menu's letter that reach the bar while the toolkit holds another window active (a manager that
// handed the keys on twice in a row as a dialog closed: xfwm4) open the menu there.
TEST_F(Desktop, TheBarsMenuOpensByItsAltKeyWhileTheToolkitHoldsAnotherWindowActive)
{
    GiveTheKeys(main);
    // The toolkit holds a picture active, which it would ask the manager to activate: that one refuses.
    TFormPainter* picture = main->Painters[0];
    picture->windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    // The toolkit's own way to be told which window is active; later versions keep it private.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(picture);
    QT_WARNING_POP
    picture->windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    ASSERT_EQ(QApplication::activeWindow(), picture);
    ASSERT_EQ(InputFocus(), static_cast<xcb_window_t>(main->winId())) << KeysHolder();
    // The keys arrive where the server has the focus: the bar's window.
    QTest::keyClick(main->windowHandle(), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return PopupOnScreen(main->MenuFile).has_value(); })) << KeysHolder();
    EXPECT_EQ(QApplication::activeWindow(), main);
    main->MenuFile->hide();
    EXPECT_TRUE(WaitUntil([&] { return !PopupOnScreen(main->MenuFile); }));
}

// Alt and a menu's letter typed while the server has the keys at the bar, which the toolkit delivers to
// the window it takes to have them (a manager refused the program's request for the keys, or ignores them
// all as weston's does, and the toolkit counted its own request as done) open the menu there.
TEST_F(Desktop, TheBarsMenuOpensByItsAltKeyWhereTheToolkitDeliversTheKeysElsewhere)
{
    GiveTheKeys(main);
    // The program's request for a picture, as it reaches the toolkit alone (the manager does nothing).
    TFormPainter* picture = main->Painters[0];
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(picture->winId());
    message.type = Atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 1;
    xcb_send_event(x, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(x);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == picture; })) << KeysHolder();
    ASSERT_EQ(InputFocus(), static_cast<xcb_window_t>(main->winId())) << KeysHolder();
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return PopupOnScreen(main->MenuFile).has_value(); })) << KeysHolder();
    EXPECT_EQ(QApplication::activeWindow(), main);
    main->MenuFile->hide();
    EXPECT_TRUE(WaitUntil([&] { return !PopupOnScreen(main->MenuFile); }));
}

// A dialog of a command chosen in the bar's menu that Alt and its letter opened in a picture gives that
// picture the keys back as it closes, as its command gives none: the bar held them for its menu only.
TEST_F(Desktop, ADialogOfTheBarsMenuOpenedByAnAltKeyInAPictureGivesThatPictureTheKeysBack)
{
    TFormPainter* picture = main->Painters[0];
    GiveTheKeys(picture);
    QTest::keyClick(picture->windowHandle(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return PopupOnScreen(main->MenuFile).has_value(); })) << KeysHolder();
    main->MenuFile->hide();
    ASSERT_TRUE(WaitUntil([&] { return HasTheKeys(main); })) << KeysHolder();
    RunTheAboutDialog(main);
    EXPECT_TRUE(WaitUntil([&] { return HasTheKeys(picture); })) << KeysHolder();
    WaitForTheManager();
    EXPECT_TRUE(HasTheKeys(picture)) << "and keeps them; " << KeysHolder();
}

// The toolkit takes the server's time of now for its next requests, as from a key the user typed (a key the
// test gives the toolkit itself carries no time): a property of the window changes, which the server tells
// the toolkit with its time. Else a manager may refuse the requests for the keys that follow, as older than
// the program's last activation stamped with the server's time.
void TheToolkitsTimeIsNow(QWidget* window)
{
    xcb_change_property(x, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window->winId()),
                        Atom("GP_TEST_NOW"), XCB_ATOM_CARDINAL, 32, 0, nullptr);
    xcb_flush(x);
    WaitForTheManager();
}

// Alt and a letter typed in a picture lend the bar the keys for its menu, which is closed; the user then
// turns to the other picture (the manager activates it, as on a click) and opens a dialog from the bar. As
// it closes, the keys go to the picture that had them as it opened, not to the one that lent them before.
TEST_F(Desktop, TheWindowThatLentTheBarTheKeysIsForgottenOnceAnotherTakesThem)
{
    TFormPainter* lender = main->Painters[0];
    TFormPainter* other = main->Painters[1];
    GiveTheKeys(lender);
    TheToolkitsTimeIsNow(lender);
    QTest::keyClick(lender->windowHandle(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return PopupOnScreen(main->MenuFile).has_value(); })) << KeysHolder();
    main->MenuFile->hide();
    ASSERT_TRUE(WaitUntil([&] { return HasTheKeys(main); })) << KeysHolder();
    // From a source that stands for the user (2), as a click or a pager asks it.
    TellTheManager(IdOf(other), "_NET_ACTIVE_WINDOW", {2});
    ASSERT_TRUE(WaitUntil([&] { return HasTheKeys(other); })) << KeysHolder();
    RunTheAboutDialog(main);
    EXPECT_TRUE(WaitUntil([&] { return HasTheKeys(other); })) << KeysHolder();
    WaitForTheManager();
    EXPECT_TRUE(HasTheKeys(other)) << "and keeps them; " << KeysHolder();
}

// A menu that Alt and its letter opened in a picture, left by Escape with no command chosen, gives that
// picture the keys back: the first Escape closes the menu and leaves its title selected in the bar, which
// keeps the keys for its arrow keys; the second leaves the bar's menus.
TEST_F(Desktop, AMenuOpenedByAnAltKeyInAPictureAndLeftByEscapeGivesThatPictureTheKeysBack)
{
    TFormPainter* picture = main->Painters[0];
    GiveTheKeys(picture);
    TheToolkitsTimeIsNow(picture);
    QTest::keyClick(picture->windowHandle(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] {
        return PopupOnScreen(main->MenuFile).has_value() && QApplication::activePopupWidget() == main->MenuFile;
    })) << KeysHolder();
    QTest::keyClick(main->MenuFile->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return !PopupOnScreen(main->MenuFile); }));
    WaitForTheManager();
    EXPECT_TRUE(HasTheKeys(main)) << "while the menu's title is selected; " << KeysHolder();
    ASSERT_NE(main->MainMenu->activeAction(), nullptr);
    QTest::keyClick(main->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return HasTheKeys(picture); })) << KeysHolder();
    WaitForTheManager();
    EXPECT_TRUE(HasTheKeys(picture)) << "and keeps them; " << KeysHolder();
}

// The X errors the program's connection receives about one kind of request, while it lives.
class AXErrorsOf : public QAbstractNativeEventFilter {
public:
    explicit AXErrorsOf(uint8_t request) : request_(request) { qApp->installNativeEventFilter(this); }
    ~AXErrorsOf() override { qApp->removeNativeEventFilter(this); }
    AXErrorsOf(const AXErrorsOf&) = delete;
    AXErrorsOf& operator=(const AXErrorsOf&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* error = static_cast<const xcb_generic_error_t*>(message);
        if (type == "xcb_generic_event_t" && error->response_type == 0 && error->major_code == request_)
            ++count;
        return false;
    }

    int count = 0;

private:
    uint8_t request_;
};

// A window given the keys as it is shown, while a dock of the program's has the server's focus (the bar
// as a dock, clicked), takes them once it is on the screen; the server is never asked to focus it before
// (it refuses a window not viewable).
TEST_F(Desktop, AWindowGivenTheKeysAsItIsShownTakesThemFromADockOnceOnTheScreen)
{
    QWidget dock;
    dock.setGeometry(kWorkArea.right() - 100, kWorkArea.bottom() - 40, 100, 40);
    dock.show();
    const auto dockId = static_cast<xcb_window_t>(dock.winId());
    const xcb_atom_t type = Atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, dockId, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
    ASSERT_TRUE(WaitUntil([&] {
        // As a dock takes the focus on a click, once the server shows it.
        xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, dockId, XCB_CURRENT_TIME);
        return InputFocus() == dockId;
    })) << KeysHolder();

    const AXErrorsOf refused(XCB_SET_INPUT_FOCUS);
    Vcl::TForm window(nullptr);
    window.resize(200, 150);
    window.show();
    window.SetFocus();
    EXPECT_TRUE(WaitUntil([&] { return HasTheKeys(&window); })) << KeysHolder();
    WaitForTheManager();
    EXPECT_EQ(refused.count, 0) << "focus requests the server refused";
}

// The window manager has taken the screen once it names its check window on the root window.
bool WaitForWindowManager(const std::string& display)
{
    x = xcb_connect(display.c_str(), nullptr);
    return !xcb_connection_has_error(x) && WaitUntil([] { return HasProperty(Root(), "_NET_SUPPORTING_WM_CHECK"); });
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
        // The program's windows answer while a test waits.
        const ARunEventsWhileWaiting running;
        result = RUN_ALL_TESTS();
    }
    xcb_disconnect(x);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return result;
}
