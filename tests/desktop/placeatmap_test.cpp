// The program's windows under window managers that answer late, played by the scripted manager on an X
// server of the test's own: one that places a window only as it maps it (x11/placeatmap.h), and, with
// --framing, one that frames windows as most do (with --unanswered-frames one that leaves requests for a
// frame unanswered, with --unlisted-frame-request one that does not list them). The manager holds every
// request until a timer has run on the program's event loop: a program that waited for an answer before it
// went on would wait in vain, and take nothing of the answers that come after. Plain tests: the main makes
// the X server and the manager before the application.
#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/x11/dialogs.h"
#include "platform/vcl/qt/x11/dock.h"
#include "platform/vcl/qt/x11/frame.h"
#include "platform/vcl/qt/x11/placeatmap.h"
#include "platform/vcl/qt/x11/props.h"
#include "platform/vcl/qt/x11/stripkeeper.h"
#include "platform/vcl/qt/x11/strut.h"
#include "platform/vcl/qt/x11/wmwatch.h"
#include "support/wait_until.h"
#include "support/x_server.h"
#include "support/events_while_waiting.h"
#include "support/x_values.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// What the manager is told its shadow is, and the panel below which it puts a window mapped at the shadow's
// corner (scripted_manager.cpp).
constexpr int kShadow = 12;
constexpr int kPanel = 40;
// The height of the title bars it draws (its own default).
constexpr int kTitle = 20;

// The shadow of the manager that runs: none for the one that frames as most do.
int shadow = kShadow;
std::string skipReason;
std::string display;
xcb_connection_t* x = nullptr;

xcb_atom_t Atom(const char* name)
{
    return XAtom(x, name);
}

xcb_window_t Root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

// The frame the manager draws around a window, as X has it: its frame window less the shadow. Nothing while
// the manager has not framed the window.
std::optional<QRect> DrawnFrame(QWidget& window)
{
    auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, static_cast<xcb_window_t>(window.winId())), nullptr);
    const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    if (parent == XCB_WINDOW_NONE || parent == Root())
        return std::nullopt;
    auto* attributes = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, parent), nullptr);
    const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    auto* g = shown ? xcb_get_geometry_reply(x, xcb_get_geometry(x, parent), nullptr) : nullptr;
    std::optional<QRect> drawn;
    if (g)
        drawn = QRect(g->x, g->y, g->width, g->height).marginsRemoved(QMargins(shadow, shadow, shadow, shadow));
    std::free(g);
    return drawn;
}

// Where the manager first put each frame window it made, from the server's notices to the test.
std::map<xcb_window_t, QPoint>& FramesMade()
{
    static std::map<xcb_window_t, QPoint> made;
    return made;
}

void ReadTheNotices()
{
    while (xcb_generic_event_t* e = xcb_poll_for_event(x)) {
        if ((e->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
            const auto* made = reinterpret_cast<const xcb_create_notify_event_t*>(e);
            FramesMade().emplace(made->window, QPoint(made->x, made->y));
        }
        std::free(e);
    }
}

// Where the manager first made the frame window that holds the window now (the test follows the making of
// the root's children from its start).
std::optional<QPoint> WhereTheFrameWasMade(QWidget& window)
{
    ReadTheNotices();
    auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, static_cast<xcb_window_t>(window.winId())), nullptr);
    const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    const auto made = FramesMade().find(parent);
    if (made == FramesMade().end())
        return std::nullopt;
    return made->second;
}

// The window the server has the keys at.
xcb_window_t FocusOnTheServer()
{
    auto* reply = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return focus;
}

// Everything the program sent the server so far is done there.
void TheProgramsRequestsDone()
{
    xcb_connection_t* c = X11Connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// A message of the type to the manager, about the window (the root window: about none).
void TellTheManager(const char* type, std::initializer_list<uint32_t> values = {}, xcb_window_t about = Root())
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

// The manager answers requests for a frame, or lets them go unanswered.
void AnswerFrames(bool answers)
{
    TellTheManager("GP_ANSWER_FRAMES", {answers ? 1u : 0u});
}

// The manager answers the requests it holds, and every one after.
void TellTheManagerToAnswer()
{
    TellTheManager("GP_ANSWER");
}

// The manager is told to answer once the event loop has run `afterMs` (from its next pass): true once it has
// been.
std::shared_ptr<bool> AnswerOnceTheEventLoopRuns(int afterMs = 0)
{
    auto ran = std::make_shared<bool>(false);
    QTimer::singleShot(afterMs, [ran] {
        *ran = true;
        TellTheManagerToAnswer();
    });
    return ran;
}

std::string Text(const std::optional<QRect>& r)
{
    if (!r)
        return "none";
    return "(" + std::to_string(r->left()) + ", " + std::to_string(r->top()) + ", " + std::to_string(r->width()) +
           " x " + std::to_string(r->height()) + ")";
}

// The manager's answer to a request for the window's frame, asked now and waited for: nothing where the
// manager was not asked, a frame of nothing where it answered none.
std::optional<std::optional<QMargins>> AskedFrame(QWidget& window)
{
    auto answer = std::make_shared<std::optional<std::optional<QMargins>>>();
    if (!X11AskFrameExtents(&window, [answer](std::optional<QMargins> frame) { *answer = frame; }))
        return std::nullopt;
    EXPECT_TRUE(WaitUntil([&] { return answer->has_value(); })) << "the request ended";
    return answer->value_or(std::nullopt);
}

std::string Text(const std::optional<std::optional<QMargins>>& asked)
{
    if (!asked)
        return "not asked";
    if (!*asked)
        return "unanswered";
    return "(" + std::to_string((*asked)->left()) + ", " + std::to_string((*asked)->top()) + ", " +
           std::to_string((*asked)->right()) + ", " + std::to_string((*asked)->bottom()) + ")";
}

// The bar, reserving the top edge, and a picture the program keeps out of the bar's strip; neither shown.
struct ABarAndAPicture {
    ABarAndAPicture()
    {
        bar.setWindowTitle("bar");
        bar.resize(800, 60);
        ReserveTopEdge(&bar);
        KeepWindowsOutOfTheStrip();
        picture.setWindowTitle("picture");
    }
    QWidget bar;
    QWidget picture;
};

// The bar shown and framed by a manager that answers at once, and the program keeping its dialogs whole
// below the bar's strip.
struct ABarKeepingDialogs : ABarAndAPicture {
    ABarKeepingDialogs()
    {
        TellTheManagerToAnswer();
        KeepDialogsWholeBelowTheStrip();
        bar.show();
        WaitUntil([&] { return (barFrame = DrawnFrame(bar)).has_value(); });
    }
    std::optional<QRect> barFrame;
};

struct PlaceAtMap : ::testing::Test {
    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
    }
};
using FramesAsked = PlaceAtMap;
using FramesUnanswered = PlaceAtMap;
using FramesUnlisted = PlaceAtMap;

// The bar asks for the screen's corner and is shown, and a picture placed below it is shown right after,
// while the manager has answered nothing. Once the event loop has run, the manager answers: the shadow is
// taken from its answer to the corner, the bar is framed where the manager puts it (below its panel), and
// the picture, held from the manager until then, is framed flush below the bar's frame.
TEST_F(PlaceAtMap, TheAnswersThatComeAfterTheEventLoopRanPlaceTheWindows)
{
    ASSERT_TRUE(X11PlacesOnlyAtMap()) << "the scripted manager announced a manager that places at map";
    ABarAndAPicture windows;
    QWidget& bar = windows.bar;
    QWidget& picture = windows.picture;
    const std::shared_ptr<bool> ran = AnswerOnceTheEventLoopRuns();
    bar.show();
    SetOuterBounds(&picture, QRect(QPoint(0, OuterBounds(&bar).bottom() + 1), QSize(400, 300)));
    picture.show();
    ASSERT_TRUE(WaitUntil([&] { return *ran; }));

    EXPECT_TRUE(WaitUntil([] { return X11FrameShadow() == QMargins(kShadow, kShadow, kShadow, kShadow); }, 10000))
        << "the shadow the manager answered the corner with";
    std::optional<QRect> barFrame, pictureFrame;
    EXPECT_TRUE(WaitUntil([&] {
        barFrame = DrawnFrame(bar);
        pictureFrame = DrawnFrame(picture);
        return barFrame && pictureFrame;
    })) << "bar " << Text(barFrame) << ", picture " << Text(pictureFrame);
    ASSERT_TRUE(barFrame && pictureFrame);
    EXPECT_EQ(barFrame->topLeft(), QPoint(0, kPanel)) << Text(barFrame);
    EXPECT_EQ(pictureFrame->top(), barFrame->bottom() + 1) << "picture " << Text(pictureFrame) << ", bar "
                                                             << Text(barFrame);
    EXPECT_EQ(OuterBounds(&bar), *barFrame) << "the program's own reading of the bar";
}

// The manager moves a frame window of its own accord, as it maximises or restores the window in it: the
// frame read from the window tree meanwhile is the one the frame window holds the window in, never one made
// of two of its places (taken for the window's new frame, it had the window placed again for it, and its
// outer bounds reach a bar's height into the strip the bar keeps).
TEST_F(PlaceAtMap, TheFrameReadWhileTheManagerMovesTheFrameWindowIsTheOneItHoldsTheWindowIn)
{
    TellTheManagerToAnswer();
    QWidget picture;
    picture.setWindowTitle("picture");
    SetOuterBounds(&picture, QRect(100, 200, 400, 300));
    picture.show();
    ASSERT_TRUE(WaitUntil([&] { return DrawnFrame(picture) && X11MappedOrigin(&picture); }));
    const QMargins around(kShadow, kTitle + kShadow, kShadow, kShadow);
    ASSERT_EQ(X11FrameExtents(&picture), around);

    constexpr int kShakeMs = 1500;
    TellTheManager("GP_SHAKE", {kShakeMs});
    int reads = 0;
    std::map<int, int> wrongTops;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShakeMs);
    while (std::chrono::steady_clock::now() < until) {
        const std::optional<QMargins> frame = X11FrameExtents(&picture);
        ++reads;
        if (frame != around)
            ++wrongTops[frame ? frame->top() : -1];
    }
    std::string wrong;
    for (const auto& [top, count] : wrongTops)
        wrong += " top " + std::to_string(top) + " (" + std::to_string(count) + " times)";
    EXPECT_TRUE(wrongTops.empty()) << "of " << reads << " readings:" << wrong;
}

// The manager's own maximise (weston's frame button, GP_MAXIMISE), which changes no state, over and over: the
// picture is filled out below the bar, then given its size back, and so on, however the manager places it as
// it gives it its size back. The manager may leave it at the top then (its frame over the bar's strip): the
// picture's bounds from before the fill are still its normal ones, and the next fill keeps them to give back,
// not the filled bounds it had normal before (with those, the next press of the button left it filled).
TEST_F(PlaceAtMap, ThePicturesSizeFromBeforeItWasFilledComesBackWhereverTheManagerLeftIt)
{
    TellTheManagerToAnswer();
    ABarAndAPicture windows;
    QWidget& bar = windows.bar;
    QWidget& picture = windows.picture;
    bar.show();
    SetOuterBounds(&picture, QRect(QPoint(0, OuterBounds(&bar).bottom() + 1), QSize(400, 300)));
    picture.show();
    // Framed below the bar, and the program reads it so.
    std::optional<QRect> barFrame, drawn;
    ASSERT_TRUE(WaitUntil([&] {
        barFrame = DrawnFrame(bar);
        drawn = DrawnFrame(picture);
        return barFrame && drawn && drawn->top() == barFrame->bottom() + 1 && OuterBounds(&picture) == *drawn;
    })) << "bar " << Text(barFrame) << ", picture " << Text(drawn);
    const QRect before = *drawn;
    const QSize screen = bar.screen()->geometry().size();
    auto maximise = [&](bool leftAtTheTop) {
        TellTheManager("GP_MAXIMISE", {leftAtTheTop ? 1u : 0u}, static_cast<xcb_window_t>(picture.winId()));
    };
    // The manager holds it maximised no longer (the program asked it to make it normal), and it is filled out
    // towards the screen's far corner (from where it stands, which may be the top), or has its size back.
    auto normal = [&] {
        drawn = DrawnFrame(picture);
        const auto id = static_cast<xcb_window_t>(picture.winId());
        return drawn && XValues(x, id, Atom("GP_MAXIMISED"), XCB_ATOM_CARDINAL).empty();
    };
    auto filled = [&] {
        return normal() && drawn->width() == screen.width() && drawn->height() > screen.height() / 2;
    };
    auto back = [&] { return normal() && drawn->size() == before.size(); };

    maximise(false);
    EXPECT_TRUE(WaitUntil(filled)) << "filled " << Text(drawn);
    maximise(true);
    EXPECT_TRUE(WaitUntil(back)) << "given its size back, at the top " << Text(drawn) << ", before " << Text(before);
    maximise(false);
    EXPECT_TRUE(WaitUntil(filled)) << "filled again " << Text(drawn);
    maximise(false);
    EXPECT_TRUE(WaitUntil(back)) << "given its size back again " << Text(drawn) << ", before " << Text(before);
}

// A manager that frames as most do replaces it: the program asks which kind runs as soon as the server has
// told of the change, not some time after.
TEST_F(PlaceAtMap, AManagerThatReplacesItIsFollowedOnceItHasAnnouncedItself)
{
    ASSERT_TRUE(X11PlacesOnlyAtMap());
    QObject watch;
    std::optional<bool> placesAtMap;
    FollowWindowManager(&watch, [&](AManagerNotice notice) {
        // Asked after every other follower of the notice.
        if (notice == AManagerNotice::kChanged)
            QMetaObject::invokeMethod(
                &watch, [&] { placesAtMap = placesAtMap.value_or(X11PlacesOnlyAtMap()); }, Qt::QueuedConnection);
    });
    testproc::Child framing({GP_SCRIPTED_MANAGER, "--name", "Framing", "--replace"}, {{"DISPLAY", display}});
    ASSERT_TRUE(WaitUntil([&] { return placesAtMap.has_value(); })) << "the change was told";
    EXPECT_FALSE(*placesAtMap);
}

// A window is shown while the manager has answered nothing, not even what frame windows of its kind get, and
// the manager answers late, as a busy one does. Nothing waits for that answer: the window is held from the
// manager until it comes, then placed for its frame and let go, so that the manager makes its frame where the
// program placed the window's outer bounds, from its first map.
TEST_F(FramesAsked, AWindowShownBeforeTheManagerToldItsFrameIsFramedWhereItWasPlaced)
{
    ASSERT_TRUE(X11FramesAnnounced());
    QWidget picture;
    picture.setWindowTitle("picture");
    constexpr int kLateMs = 1500;
    const std::shared_ptr<bool> ran = AnswerOnceTheEventLoopRuns(kLateMs);
    const QRect outer(100, 100, 400, 300);
    SetOuterBounds(&picture, outer);
    picture.show();
    ASSERT_TRUE(WaitUntil([&] { return *ran; }));

    std::optional<QRect> drawn;
    EXPECT_TRUE(WaitUntil([&] { return (drawn = DrawnFrame(picture)).has_value() && *drawn == outer; }))
        << Text(drawn);
    const std::optional<QPoint> made = WhereTheFrameWasMade(picture);
    ASSERT_TRUE(made) << "the frame window's making was told";
    EXPECT_EQ(std::make_pair(made->x(), made->y()), std::make_pair(outer.x(), outer.y()))
        << "where the manager first made the frame";
}

// A message box the toolkit would map where it was put, at the screen's corner (its title bar above the
// screen, over the bar) or past the screen's far corner, opens whole on the screen below the bar's strip,
// and is framed there from the first, before any request to move it back.
TEST_F(FramesAsked, AMessageBoxOpensWholeBelowTheStripWhereverItWasPut)
{
    const ABarKeepingDialogs windows;
    const std::optional<QRect> bar = windows.barFrame;
    ASSERT_TRUE(bar);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct {
        const char* where;
        QPoint at;
    } cases[] = {{"the screen's corner", QPoint(0, 0)}, {"past the far corner", screen.bottomRight()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QMessageBox box(QMessageBox::Question, "question", "text", QMessageBox::Yes | QMessageBox::No);
        box.move(c.at);
        box.show();
        std::optional<QRect> drawn;
        EXPECT_TRUE(WaitUntil([&] {
            drawn = DrawnFrame(box);
            return drawn && drawn->top() > bar->bottom() && screen.contains(*drawn);
        })) << "box " << Text(drawn) << ", bar " << Text(bar);
        const std::optional<QPoint> made = WhereTheFrameWasMade(box);
        ASSERT_TRUE(made && drawn) << "the frame window's making was told";
        // A title bar higher where the first box was placed before its frame was known.
        const QRect first(*made, drawn->size());
        EXPECT_TRUE(first.top() + kTitle > bar->bottom() && screen.contains(first))
            << "first framed at " << Text(first) << ", bar " << Text(bar);
    }
}

// The manager frames a message box where it was asked, then moves it of its own accord a moment later, as a
// busy manager has: to the screen's corner, its title bar above the screen, the box is asked back to where it
// was framed; to a place whole below the bar's strip, as a user's drag would take it, it stays there.
TEST_F(FramesAsked, AMessageBoxTheManagerMovesRightAfterFramingItComesBackUnlessItStaysWholeBelowTheStrip)
{
    const ABarKeepingDialogs windows;
    const std::optional<QRect> bar = windows.barFrame;
    ASSERT_TRUE(bar);
    constexpr int kMovedAfterMs = 300;
    const struct {
        const char* where;
        QPoint to;
        bool back;
    } cases[] = {{"to the screen's corner", QPoint(0, -kTitle), true},
                 {"whole below the strip", QPoint(300, bar->bottom() + 100), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TellTheManager("GP_MOVE_DIALOGS", {kMovedAfterMs, uint32_t(c.to.x()), uint32_t(c.to.y())});
        QMessageBox box(QMessageBox::Question, "question", "text", QMessageBox::Yes | QMessageBox::No);
        box.show();
        std::optional<QRect> framed;
        ASSERT_TRUE(WaitUntil([&] { return (framed = DrawnFrame(box)).has_value(); }));
        const auto since = std::chrono::steady_clock::now();
        const QRect expected = c.back ? *framed : QRect(c.to, framed->size());
        // Read once the manager's move has long been made.
        std::optional<QRect> drawn;
        EXPECT_TRUE(WaitUntil([&] {
            drawn = DrawnFrame(box);
            return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(3 * kMovedAfterMs) &&
                   drawn == expected;
        })) << "box " << Text(drawn) << ", framed at first " << Text(framed) << ", bar " << Text(bar);
    }
}

// The manager draws the bar a frame of another depth than the one the bar was placed for, and the bar's owner
// lays it out again where its inside stands (nothing of the bar moves or is resized): the strip reaches the
// bottom of the frame drawn.
TEST_F(FramesAsked, TheStripReachesTheBottomOfTheFrameDrawnWhereTheBarsInsideStays)
{
    TellTheManagerToAnswer();
    constexpr int kGuessedBelow = 4;
    SetFrameAnnouncer([](QWidget*) { return std::optional<QMargins>(QMargins(0, kTitle, 0, kGuessedBelow)); });
    QWidget bar;
    bar.setWindowTitle("bar");
    SetFrameChangeHandler(&bar, [](const QMargins&) {});
    ReserveTopEdge(&bar);
    SetOuterBounds(&bar, QRect(0, 0, 800, kTitle + 60 + kGuessedBelow));
    bar.show();
    const auto id = static_cast<xcb_window_t>(bar.winId());
    std::optional<QRect> drawn;
    std::vector<uint32_t> strut;
    const bool reached = WaitUntil([&] {
        drawn = DrawnFrame(bar);
        strut = XValues(x, id, Atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL);
        return drawn && OuterBounds(&bar) == *drawn && strut.size() == 12 && int(strut[2]) == drawn->bottom() + 1;
    });
    SetFrameAnnouncer({});
    EXPECT_TRUE(reached) << "bar " << Text(drawn) << ", the program's reading " << Text(OuterBounds(&bar))
                         << ", the strip's depth " << (strut.size() == 12 ? std::to_string(strut[2]) : "none");
}

// A request for the frame of a window that has the manager's extents (one the manager let go, to be shown
// again) leaves them as they stand until the answer is written: a manager that takes the window as it is
// asked answers no request for it, and the window would be left with no extents at all.
TEST_F(FramesAsked, ARequestForAFrameLeavesTheExtentsAsTheyStand)
{
    TellTheManagerToAnswer();
    QWidget picture;
    picture.setWindowTitle("picture");
    picture.show();
    const auto id = static_cast<xcb_window_t>(picture.winId());
    const std::vector<uint32_t> titleBar{0, 0, kTitle, 0};
    auto extents = [&] { return XValues(x, id, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL); };
    ASSERT_TRUE(WaitUntil([&] { return DrawnFrame(picture) && extents() == titleBar; }));
    picture.hide();
    ASSERT_TRUE(WaitUntil([&] { return !DrawnFrame(picture); })) << "let go";

    AnswerFrames(false);
    EXPECT_TRUE(X11AskFrameExtents(&picture, [](std::optional<QMargins>) {}));
    TheProgramsRequestsDone();
    EXPECT_EQ(extents(), titleBar);
    AnswerFrames(true);
}

// The manager maps a window it was asked the frame of without answering, its extents still to be written (it
// took the window as it was asked): the request ends at the map, with the frame the window tree shows.
TEST_F(FramesAsked, AMapWithoutAnAnswerEndsTheRequestWithTheFrameDrawn)
{
    TellTheManagerToAnswer();
    AnswerFrames(false);
    TellTheManager("GP_EXTENTS_AFTER", {60000});
    QWidget tool(nullptr, Qt::Tool);
    tool.setWindowTitle("tool");
    auto answer = std::make_shared<std::optional<std::optional<QMargins>>>();
    ASSERT_TRUE(X11AskFrameExtents(&tool, [answer](std::optional<QMargins> frame) { *answer = frame; }));
    tool.show();
    EXPECT_TRUE(WaitUntil([&] { return answer->has_value(); }));
    EXPECT_EQ(answer->value_or(std::nullopt), QMargins(0, kTitle, 0, 0)) << Text(*answer);
    TellTheManager("GP_EXTENTS_AFTER", {0});
    AnswerFrames(true);
}

// A window the manager has not framed (on the root, as one a manager that has just come is still to take)
// has, under a manager that announces frames, a frame still to come rather than none.
TEST_F(FramesAsked, AnUnframedWindowsFrameIsNotKnownYet)
{
    QWidget window(nullptr, Qt::Window | Qt::X11BypassWindowManagerHint);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return X11Mapped(x, static_cast<xcb_window_t>(window.winId())); }));
    EXPECT_EQ(X11FrameExtents(&window), std::nullopt);
}

// The bar, a dock, is clicked while a picture has the keys: the bar takes them on the server itself, since a
// manager gives a dock none (this one gives no window the keys on a click).
TEST_F(FramesAsked, ADockClickedTakesTheKeys)
{
    TellTheManagerToAnswer();
    QWidget bar;
    bar.setWindowTitle("bar");
    bar.resize(800, 60);
    DockWhereStripsNeedIt(&bar);
    bar.show();
    QWidget picture;
    picture.setWindowTitle("picture");
    picture.show();
    const auto barId = static_cast<xcb_window_t>(bar.winId());
    const auto pictureId = static_cast<xcb_window_t>(picture.winId());
    ASSERT_TRUE(WaitUntil([&] {
        return X11Docked(&bar) && X11Mapped(x, barId) && FocusOnTheServer() == pictureId && picture.isActiveWindow();
    })) << "the bar a dock, the picture with the keys";

    const QPoint at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, bar.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&bar, &press);
    EXPECT_TRUE(WaitUntil([&] { return FocusOnTheServer() == barId; }))
        << "the keys at 0x" << std::hex << FocusOnTheServer() << ", the bar 0x" << barId;
}

// The manager moves the bar, a dock, down the screen of its own accord (kwin puts a dock it takes late at the
// screen's middle): a window placed below the strip the bar reserves, where the bar now stands, stays where
// it was placed rather than go below the bar (the bar goes back to the top, and the window would stay low);
// one placed into the strip goes just below it.
TEST_F(FramesAsked, AWindowBelowTheReservedStripStaysWhereAManagerMovedTheBarDownOverIt)
{
    TellTheManagerToAnswer();
    ABarAndAPicture windows;
    QWidget& bar = windows.bar;
    QWidget& picture = windows.picture;
    DockWhereStripsNeedIt(&bar);
    bar.show();
    const auto barId = static_cast<xcb_window_t>(bar.winId());
    ASSERT_TRUE(WaitUntil([&] {
        return X11Docked(&bar) && X11Mapped(x, barId) &&
               XValues(x, barId, Atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL).size() == 12;
    })) << "the bar a dock, reserving its strip";
    const int height = OuterBounds(&bar).height();
    TellTheManager("GP_CENTRE_DOCKS");
    QRect moved;
    ASSERT_TRUE(WaitUntil([&] { return (moved = OuterBounds(&bar)).top() > 4 * height; })) << Text(moved);

    // Where the program places its windows (a form's bounds set): over the bar where it stands now, and
    // reaching into the strip.
    const struct {
        QRect bounds;
        int top;
    } cases[] = {{QRect(100, 2 * height, 400, moved.bottom() + 100 - 2 * height), 2 * height},
                 {QRect(100, height / 2, 400, 300), height}};
    for (const auto& c : cases) {
        const QRect below = BelowReservedStrip(&picture, c.bounds);
        EXPECT_EQ(below, c.bounds.translated(0, c.top - c.bounds.top()))
            << Text(c.bounds) << " placed at " << Text(below) << ", the bar at " << Text(moved);
    }
}

// The manager lists the request for a frame and leaves requests unanswered, as a busy one may for a while.
// The first window is held until the bound for an answer has passed, then let go and framed. The manager is
// still asked for the next window, and its answer comes; it is given up only once three requests in a row
// went unanswered, so that no later window waits for it.
TEST_F(FramesUnanswered, AManagerIsGivenUpOnlyOnceRequestsInARowWentUnanswered)
{
    ASSERT_TRUE(X11FramesAnnounced());
    QWidget picture;
    picture.setWindowTitle("picture");
    SetOuterBounds(&picture, QRect(100, 100, 400, 300));
    picture.show();
    std::optional<QRect> drawn;
    EXPECT_TRUE(WaitUntil([&] { return (drawn = DrawnFrame(picture)).has_value(); })) << "the held window was let go";

    const std::optional<std::optional<QMargins>> titleBar = std::optional<QMargins>(QMargins(0, kTitle, 0, 0));
    const std::optional<std::optional<QMargins>> unanswered = std::optional<QMargins>();
    QWidget windows[5];
    const struct {
        bool answers;
        std::optional<std::optional<QMargins>> asked;
    } steps[] = {{true, titleBar},     {false, unanswered}, {false, unanswered},
                 {false, unanswered}, {false, std::nullopt}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("request " + std::to_string(i + 2));
        AnswerFrames(steps[i].answers);
        const std::optional<std::optional<QMargins>> asked = AskedFrame(windows[i]);
        EXPECT_EQ(asked, steps[i].asked) << Text(asked);
    }
}

// A manager that lists frame extents but not the request for them (it answers none) is not asked: no window
// waits for it.
TEST_F(FramesUnlisted, AManagerThatDoesNotListTheRequestIsNotAsked)
{
    ASSERT_TRUE(X11FramesAnnounced());
    QWidget window;
    EXPECT_FALSE(X11AskFrameExtents(&window, [](std::optional<QMargins>) {}));
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    AXServer server;
    if (server.Display().empty()) {
        skipReason = "Xvfb could not start (scripts/install-deps installs it)";
        return RUN_ALL_TESTS();
    }
    display = server.Display();
    auto given = [&](const char* option) { return std::find(argv, argv + argc, std::string(option)) != argv + argc; };
    const bool framing = given("--framing");
    if (framing)
        shadow = 0;
    std::vector<std::string> command =
        framing ? std::vector<std::string>{GP_SCRIPTED_MANAGER, "--name", "Framing", "--dock", "--hold"}
                : std::vector<std::string>{GP_SCRIPTED_MANAGER, "--name", "AtMap", "--place-at-map",
                                           std::to_string(kShadow), "--hold"};
    // A manager that answers no request for a frame, and holds nothing.
    if (given("--unanswered-frames"))
        command = {GP_SCRIPTED_MANAGER, "--name", "Framing", "--unanswered-frames"};
    // One that lists frame extents but not the request for them.
    if (given("--unlisted-frame-request"))
        command = {GP_SCRIPTED_MANAGER, "--name", "Framing", "--unlisted-frame-request"};
    testproc::Child manager(command, {{"DISPLAY", display}});
    x = xcb_connect(server.Display().c_str(), nullptr);
    if (manager.pid <= 0 || xcb_connection_has_error(x) ||
        !WaitUntil([] { return !XValues(x, Root(), Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty(); }))
        skipReason = "the scripted manager did not take the screen";
    // The frame windows the manager makes, as it makes them (WhereTheFrameWasMade).
    const uint32_t notices = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, Root(), XCB_CW_EVENT_MASK, &notices);
    xcb_flush(x);
    int result = 1;
    {
        setenv("DISPLAY", server.Display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        QApplication app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        // The program's windows answer while a test waits.
        const ARunEventsWhileWaiting running;
        result = RUN_ALL_TESTS();
    }
    xcb_disconnect(x);
    return result;
}
