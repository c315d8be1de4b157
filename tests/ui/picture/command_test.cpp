/*
 * Tests the picture window's commands by running them on windows the fixture builds and checking
 * the message boxes, history, status bar and view they leave behind. A static fault injector on
 * TFormPainter is called at each named step of a command (Operation, Show, Push, Status) and
 * throws at the chosen one. AWindowState takes a snapshot before a command so that a failed
 * command can be checked against it field by field. AllCommands lists every command with what its
 * failure box should hold, and the first test crosses that list with four kinds of exception. The
 * injector outlives any one window, so each test clears it once the command under test has run,
 * and TearDown clears it again.
 */
#include "painter_fixture.h"

#include "filters/Resizegraphics.h"
#include "filters/Rotategraphics.h"
#include "picture/Picturefile.h"
#include "picture/Waitcursor.h"
#include "platform/win32/exceptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Commands : APainterTest {
    void SetUp() override
    {
        // The base set-up runs first; the responder installed after it is the one each test's
        // boxes come through.
        APainterTest::SetUp();
        // Boxes are recorded with the number of wait cursors alive when they show.
        SetMessageBoxResponder([this](HWND owner, const std::string& text, const std::string&, UINT flags) {
            // Both vectors grow together, so entry i of waitCursorsAtBox belongs to boxes[i].
            boxes.push_back({owner, text, flags});
            waitCursorsAtBox.push_back(TWaitCursor::Count());
            // The responder answers every box as if its first button were pressed.
            return 1;
        });
    }
    void TearDown() override
    {
        // The injector is static, so an ASSERT that leaves a test early would otherwise leave it
        // throwing in later tests.
        TFormPainter::CommandFaultInjector = nullptr;
        APainterTest::TearDown();
    }

    std::vector<int> waitCursorsAtBox;
};

// What a test sees of a window: to compare before and after a command.
struct AWindowState {
    // Compared with ==, as the other handles below are, rather than by pixels.
    PImageBuffer picture;
    std::size_t undo, redo;
    // Compared by pixels, so a view rebuilt from the same picture still counts as the same.
    PMemBitmap shown;
    std::uint8_t zoom;
    int horz, vert;
    bool regionShown;
    RECT region;
    int imageWidth;

    // Reads every field at once, so the snapshot must be taken after the test has set the window
    // up and before the command runs.
    explicit AWindowState(TFormPainter* w)
        : picture(w->Picture), undo(w->UndoList.size()), redo(w->RedoList.size()), shown(w->FramePainter->Bitmap),
          zoom(w->FramePainter->Zoom), horz(w->FramePainter->HorzScrollBar.Position()),
          vert(w->FramePainter->VertScrollBar.Position()), regionShown(w->FramePainter->RegionShown),
          region(w->FramePainter->Region), imageWidth(w->FramePainter->Image->Width())
    {
    }
    // The text in what is appended to each failed expectation so that the command and the fault
    // kind can be seen.
    void ExpectSame(const AWindowState& o, const std::string& what) const
    {
        EXPECT_TRUE(picture == o.picture) << what;
        EXPECT_EQ(undo, o.undo) << what;
        EXPECT_EQ(redo, o.redo) << what;
        EXPECT_TRUE(SamePixels(*shown, *o.shown)) << what; // the view shows the picture the window holds
        EXPECT_EQ(zoom, o.zoom) << what;
        EXPECT_EQ(horz, o.horz) << what;
        EXPECT_EQ(vert, o.vert) << what;
        EXPECT_EQ(regionShown, o.regionShown) << what;
        // RECT has no ==, so its four sides are packed into tuples, which also prints all four
        // when they differ.
        EXPECT_EQ(std::make_tuple(region.left, region.top, region.right, region.bottom),
                  std::make_tuple(o.region.left, o.region.top, o.region.right, o.region.bottom))
            << what;
        EXPECT_EQ(imageWidth, o.imageWidth) << what;
    }
};

// Every command of the window, with its title and what its failure table holds.
struct ACommand {
    const char* name;
    const char8_t* title;
    // Only ChangeColorMode sets it, and only a Logic fault makes use of it.
    bool formatErrors;   // _TK::ALogicError has its own warning
    bool refreshOnError; // the status bar is renewed after the memory and resource messages
    // Returns the command's own result; the lambdas pass fixed arguments so that each command can
    // run on any picture.
    std::function<bool(TFormPainter*)> run;
};

const std::vector<ACommand>& AllCommands()
{
    // Static because the matching lambdas use it without a capture; it is filled once and shared
    // by every call.
    static ColorStatistics reference;
    static const std::vector<ACommand> commands = [] {
        // Filled inside the initializer, so the statistics are ready before any command in the
        // list can run.
        ComputeColorStatistics(APainterTest::Pattern(20, 20)->GetBitmap(), reference);
        return std::vector<ACommand>{
            {"Trim", u8"<抜き出し>", false, true, [](TFormPainter* w) { return w->Trim(); }},
            {"ChangeDisplaySize", u8"<表示サイズ変更>", false, false,
             [](TFormPainter* w) { return w->ChangeDisplaySize(dsS0200); }},
            {"RotateReverse", u8"<回転/反転>", false, true, [](TFormPainter* w) { return w->RotateReverse(1); }},
            {"Resize", u8"<サイズ変更>", false, true, [](TFormPainter* w) { return w->Resize(300, 90); }},
            {"ChangeColorMode", u8"<画像モード変更>", true, true, [](TFormPainter* w) { return w->ChangeColorMode(3); }},
            {"Sharp", u8"<シャープ>", false, true, [](TFormPainter* w) { return w->Sharp(75); }},
            {"SharpEdge", u8"<シャープ輪郭>", false, true, [](TFormPainter* w) { return w->SharpEdge(); }},
            {"Smooth", u8"<スムーズ>", false, true, [](TFormPainter* w) { return w->Smooth(60); }},
            {"SmoothEdge", u8"<スムーズ輪郭>", false, true, [](TFormPainter* w) { return w->SmoothEdge(); }},
            {"NoiseClear1", u8"<エッジ保存平滑化>", false, true, [](TFormPainter* w) { return w->NoiseClear1(); }},
            {"NoiseClear2", u8"<精密ノイズ除去>", false, true, [](TFormPainter* w) { return w->NoiseClear2(); }},
            {"NegaPosi", u8"<ネガ/ポジ>", false, true, [](TFormPainter* w) { return w->NegaPosi(); }},
            {"GetColorDistribution", u8"<画像解析>", false, true,
             [](TFormPainter* w) {
                 // The analysis result is dropped; only the boolean the command returns is
                 // checked.
                 ColorDistribution d;
                 return w->GetColorDistribution(d);
             }},
            {"GetColorStatistics", u8"<画像解析>", false, true,
             [](TFormPainter* w) {
                 ColorStatistics s;
                 return w->GetColorStatistics(s);
             }},
            {"MatchColorType1", u8"<カラーマッチング 1>", false, true,
             [](TFormPainter* w) { return w->MatchColorType1(reference); }},
            {"MatchColorType2", u8"<カラーマッチング 2>", false, true,
             [](TFormPainter* w) { return w->MatchColorType2(reference); }},
            {"ApplyColorMethod RGB", u8"<色合いの変更>", false, true,
             [](TFormPainter* w) { return w->ApplyColorMethod(cmRGB, 0); }},
            {"ApplyColorMethod HLS", u8"<色合いの変更>", false, true,
             [](TFormPainter* w) { return w->ApplyColorMethod(cmHLS, 0); }},
        };
    }();
    // The list is built on the first call only, and later calls return the same vector.
    return commands;
}

// The expected message texts; each is compared after conversion with Sjis, as the box text is.
constexpr const char8_t* kMemory = u8"メモリーの残り容量が足りません。そのため処理を行えませんでした。";
constexpr const char8_t* kResource = u8"システムリソースが足りません。そのため処理を行えませんでした。";
constexpr const char8_t* kKrd = u8"独自メモリー管理に問題が生じました。そのため処理を行えませんでした。";
constexpr const char8_t* kFormat = u8"未知の画像形式です。そのため処理を行えませんでした。";
constexpr const char8_t* kTooSmall = u8"画像サイズが小さすぎます。そのため処理を行えませんでした。";

// 18 commands times 4 kinds make 72 runs, each on a fresh window that is deleted at the end of its
// pass.
TEST_F(Commands, EveryCommandsFailureTable)
{
    enum Kind { Logic, Krd, Memory, Other };
    const Kind kinds[] = {Logic, Krd, Memory, Other};
    for (const ACommand& c : AllCommands()) {
        for (Kind kind : kinds) {
            // The kind is printed as its enum number, 0 for Logic up to 3 for Other.
            const std::string what = std::string(c.name) + " kind " + std::to_string(kind);
            // A 600 x 500 picture, scrolled, with a selection being edited.
            TFormPainter* w = Window(Pattern(600, 500));
            // State that a rollback could lose: a selection mode, a region, both scroll positions
            // and a marker in status panel 2.
            w->SetSelectStatus(SelLeft);
            w->FramePainter->SetRegion(RECT{20, 30, 240, 200});
            w->FramePainter->HorzScrollBar.SetPosition(30);
            w->FramePainter->VertScrollBar.SetPosition(40);
            w->StatusBar->SetPanelText(2, "mark");
            const AWindowState before(w);
            boxes.clear();
            waitCursorsAtBox.clear();
            // Throws only at the Operation step, so every step before it runs normally.
            TFormPainter::CommandFaultInjector = [kind](ACommandStep step) {
                if (step != ACommandStep::Operation)
                    return;
                switch (kind) {
                case Logic:
                    throw _TK::ALogicError();
                case Krd:
                    throw AKrdError();
                case Memory:
                    throw std::bad_alloc();
                case Other:
                    throw std::runtime_error("other");
                }
            };
            // The fault must turn into a false result and a box, not an exception leaving the
            // command.
            EXPECT_FALSE(c.run(w)) << what;
            // Cleared at once, so that deleting the window and the next pass run without the
            // fault.
            TFormPainter::CommandFaultInjector = nullptr;

            // The expected row: Krd gives kKrd, Memory gives kMemory, and Logic and Other both
            // give kResource; for example Sharp with Logic expects its title, then kResource with
            // an error icon.
            const char8_t* message = kind == Krd ? kKrd : kind == Memory ? kMemory : kResource;
            bool warning = false;
            // A Krd fault never renews the status bar, whatever the command's flag says.
            bool refreshed = c.refreshOnError && kind != Krd;
            // ChangeColorMode with Logic expects instead kFormat as a warning, with the status bar
            // left alone.
            if (kind == Logic && c.formatErrors) {
                message = kFormat;
                warning = true;
                refreshed = false;
            }
            ASSERT_EQ(boxes.size(), 1u) << what;
            EXPECT_EQ(boxes[0].owner, w->Handle()) << what;
            // The box text is the command title, a newline, then the message.
            EXPECT_EQ(boxes[0].text, Sjis(c.title) + "\n" + Sjis(message)) << what;
            EXPECT_EQ(boxes[0].flags & MB_ICONMASK, warning ? MB_ICONWARNING : MB_ICONERROR) << what;
            EXPECT_EQ(waitCursorsAtBox[0], 0) << what; // the hour-glass is gone while the box shows
            // Panel 2 loses its marker exactly when the status bar was renewed.
            EXPECT_EQ(w->StatusBar->PanelText(2) != "mark", refreshed) << what;
            // A failed command must leave the window as it was, down to the shown pixels and the
            // selection rectangle.
            AWindowState(w).ExpectSame(before, what);
            EXPECT_EQ(w->SelStatus, SelLeft) << what;
            delete w;
        }
    }
}

TEST_F(Commands, AFailureAfterTheViewChangedShowsTheCurrentPictureAgain)
{
    // The result was shown (or half shown) when the history could not take it: the window keeps the old
    // state, and so does the view, with its zoom, scroll positions and selection.
    // The display size has no history step: it fails once the view shows the new size.
    const std::tuple<const char*, ACommandStep, std::function<bool(TFormPainter*)>> commands[] = {
        {"rotate", ACommandStep::Show, [](TFormPainter* w) { return w->RotateReverse(3); }},
        {"rotate", ACommandStep::Push, [](TFormPainter* w) { return w->RotateReverse(3); }},
        {"sharp", ACommandStep::Show, [](TFormPainter* w) { return w->Sharp(55); }},
        {"sharp", ACommandStep::Push, [](TFormPainter* w) { return w->Sharp(55); }},
        {"zoom", ACommandStep::Show, [](TFormPainter* w) { return w->ChangeDisplaySize(dsS0025); }},
    };
    for (const auto& [name, failing, run] : commands) {
        TFormPainter* w = Window(Pattern(700, 500));
        // A 200% zoom makes the 700 x 500 picture 1400 x 1000 on screen, so the scroll position
        // and the zoom are both worth checking after the rollback.
        w->FramePainter->SetPictureZoom(w->Picture->GetBitmap(), dsS0200, false);
        w->SetSelectStatus(SelWholeMove);
        w->FramePainter->SetRegion(RECT{50, 60, 150, 160});
        w->FramePainter->HorzScrollBar.SetPosition(70);
        const AWindowState before(w);
        boxes.clear();
        // The init-capture copies the step into the lambda instead of referring to the loop's
        // structured binding.
        TFormPainter::CommandFaultInjector = [failing = failing](ACommandStep step) {
            if (step == failing)
                throw std::bad_alloc();
        };
        EXPECT_FALSE(run(w)) << name;
        TFormPainter::CommandFaultInjector = nullptr;
        ASSERT_EQ(boxes.size(), 1u) << name;
        // Whether the failure comes after the result was shown or when it was pushed to the
        // history, the window and its view are restored.
        AWindowState(w).ExpectSame(before, name);
        delete w;
    }
}

TEST_F(Commands, AFailedStatusRefreshLeavesTheCommandDone)
{
    TFormPainter* w = Window(Pattern(40, 30));
    PImageBuffer old = w->Picture;
    // Only the final status step throws; the injector stays set until TearDown.
    TFormPainter::CommandFaultInjector = [](ACommandStep step) {
        if (step == ACommandStep::Status)
            throw std::bad_alloc();
    };
    // Both commands still report success, and the failure shows no box.
    EXPECT_TRUE(w->NegaPosi());
    EXPECT_TRUE(w->ChangeDisplaySize(dsS0050));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(w->Picture == old);
    ASSERT_EQ(w->UndoList.size(), 1u);
    // The old picture is the single undo entry, so NegaPosi finished; the display size change
    // added none.
    EXPECT_TRUE(w->UndoList.back() == old);
    // The view shows the new picture's bitmap itself.
    EXPECT_TRUE(w->FramePainter->Bitmap == w->Picture->GetBitmap());
}

TEST_F(Commands, WithoutAPictureNothingRuns)
{
    // A window with no picture: every command, and a Resize to a valid size, returns false without
    // a box or a history entry.
    TFormPainter* w = NewWindow();
    for (const ACommand& c : AllCommands())
        EXPECT_FALSE(c.run(w)) << c.name;
    EXPECT_FALSE(w->Resize(100, 100));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(w->UndoList.empty());
}

TEST_F(Commands, SidesUnderEightPixelsAreRefused)
{
    TFormPainter* w = Window(Pattern(64, 48));
    w->SetSelectStatus(SelLeft);
    struct Case {
        RECT region;
        bool accepted;
    } trims[] = {{{3, 4, 10, 20}, false}, {{3, 4, 20, 11}, false}, {{0, 0, 0, 0}, false}, {{3, 4, 11, 12}, true}};
    for (const Case& c : trims) {
        boxes.clear();
        const PImageBuffer before = w->Picture;
        const std::size_t undo = w->UndoList.size();
        w->SetSelectStatus(SelLeft);
        // Set directly, not through SetRegion, so that Trim reads the field whether or not the
        // region is shown.
        w->FramePainter->Region = c.region; // as the view holds it, shown or not
        EXPECT_EQ(w->Trim(), c.accepted);
        if (c.accepted) {
            ASSERT_EQ(w->Picture->width, 8);
            ASSERT_EQ(w->Picture->height, 8);
            // The pixels of the selection, spare bytes too.
            PMemBitmap cut = w->Picture->GetBitmap();
            // Row 4 of the old picture, 4 bytes per pixel times column 3; the next 32 bytes are
            // the 8 selected pixels with their fourth bytes.
            const auto* src = static_cast<const std::uint8_t*>(before->GetBitmap()->ScanLine(4)) + 4 * 3;
            EXPECT_EQ(std::memcmp(cut->ScanLine(0), src, 32), 0);
            EXPECT_TRUE(boxes.empty());
            EXPECT_FALSE(w->FramePainter->RegionShown);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, Sjis(u8"<抜き出し>\n") + Sjis(kTooSmall));
            EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
            EXPECT_TRUE(w->Picture == before);
            EXPECT_EQ(w->UndoList.size(), undo);
        }
    }

    TFormPainter* r = Window(Pattern(64, 48));
    boxes.clear();
    // Either side under eight is refused; the second box is checked, and both leave the history
    // empty.
    EXPECT_FALSE(r->Resize(7, 100));
    EXPECT_FALSE(r->Resize(100, 7));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, Sjis(u8"<サイズ変更>\n") + Sjis(kTooSmall));
    EXPECT_EQ(boxes[1].flags & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_TRUE(r->UndoList.empty());
    // Its own size is nothing to do: no history entry, not modified.
    EXPECT_TRUE(r->Resize(64, 48));
    EXPECT_TRUE(r->UndoList.empty());
    EXPECT_FALSE(r->IsModified());
    // 8 x 8 is accepted without a further box.
    EXPECT_TRUE(r->Resize(8, 8));
    EXPECT_EQ(r->Picture->width, 8);
    EXPECT_EQ(r->Picture->height, 8);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(Commands, RotationAndResizeGiveTheirSizesAndKeepTheMode)
{
    TFormPainter* w = Window(Pattern(300, 200));
    // Codes 1 and 3 swap width and height, 2 and 4 keep them: 300 x 200 becomes 200 x 300 or
    // stays.
    const std::pair<int, std::pair<int, int>> rotations[] = {{1, {200, 300}}, {2, {300, 200}}, {3, {200, 300}},
                                                             {4, {300, 200}}};
    for (const auto& [code, size] : rotations) {
        ASSERT_TRUE(w->RotateReverse(static_cast<std::uint8_t>(code)));
        EXPECT_EQ(std::make_pair(int(w->Picture->width), int(w->Picture->height)), size) << code;
        // Each undo brings back 300 x 200, so every code starts from the same picture.
        ASSERT_TRUE(w->Undo());
    }
    // An unknown code is a failure of the "anything else" kind.
    EXPECT_FALSE(w->RotateReverse(5));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Sjis(u8"<回転/反転>\n") + Sjis(kResource));

    // A 256-colour picture is stretched (no new colours); a 256-grey one resampled; both keep their mode.
    for (std::uint8_t mode : {2, 3}) {
        TFormPainter* m = Window(Pattern(60, 40, mode));
        ASSERT_TRUE(m->Resize(97, 23));
        EXPECT_EQ(m->Picture->colorMode, mode);
        PMemBitmap expect = CreateMemBitmap();
        // The expected result is built from the state before the resize, the undo entry, with the
        // fast stretch for mode 2 and the resampling call for mode 3.
        if (mode == 2)
            ResizeGraphicsFast(m->UndoList.back()->GetBitmap(), expect, 97, 23);
        else
            ResizeGraphics(m->UndoList.back()->GetBitmap(), expect, 97, 23);
        EXPECT_TRUE(SamePixels(*m->Picture->GetBitmap(), *expect)) << int(mode);
    }
}

TEST_F(Commands, ColourModeChange)
{
    TFormPainter* w = Window(Pattern(700, 500));
    // Mode 1 is the picture's own mode here: success with nothing to undo.
    EXPECT_TRUE(w->ChangeColorMode(1));
    EXPECT_TRUE(w->UndoList.empty());
    w->FramePainter->HorzScrollBar.SetPosition(50);
    ASSERT_TRUE(w->ChangeColorMode(3));
    EXPECT_EQ(w->Picture->colorMode, 3);
    EXPECT_EQ(w->StatusBar->PanelText(1), u"白黒 256 階調"_qs);
    // The 700 x 500 size does not change, so the scroll position of 50 stays.
    EXPECT_EQ(w->FramePainter->HorzScrollBar.Position(), 50); // kept: the size is the same
    EXPECT_EQ(w->UndoList.size(), 1u);
    // A target the picture store cannot make is the command's own warning.
    EXPECT_FALSE(w->ChangeColorMode(4));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Sjis(u8"<画像モード変更>\n") + Sjis(kFormat));
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(w->Picture->colorMode, 3);
}

TEST_F(Commands, DisplaySizeKeepsTheSelectionAndTheHistory)
{
    TFormPainter* w = Window(Pattern(200, 100));
    w->SetSelectStatus(SelLeft);
    w->FramePainter->SetRegion(RECT{10, 10, 50, 50});
    w->StatusBar->SetPanelText(2, "mark");
    // 100% is the current size, so nothing is done: the status marker stays.
    EXPECT_TRUE(w->ChangeDisplaySize(dsS0100)); // the current size: nothing at all
    EXPECT_EQ(w->StatusBar->PanelText(2), "mark");
    EXPECT_TRUE(w->ChangeDisplaySize(dsS0200));
    EXPECT_EQ(w->FramePainter->Zoom, dsS0200);
    // 200% of the 200-pixel width gives a view image 400 wide.
    EXPECT_EQ(w->FramePainter->Image->Width(), 400);
    EXPECT_TRUE(w->FramePainter->RegionShown);
    // Panel 2 shows the picture's own size, not the view's.
    EXPECT_EQ(w->StatusBar->PanelText(2), "200 * 100");
    EXPECT_TRUE(w->UndoList.empty());
    EXPECT_FALSE(w->IsModified());
    // A command that changes the picture drops the selection.
    ASSERT_TRUE(w->NegaPosi());
    EXPECT_FALSE(w->FramePainter->RegionShown);
    EXPECT_EQ(w->SelStatus, SelNone);
    // Panel 3 is emptied along with the selection.
    EXPECT_EQ(w->StatusBar->PanelText(3), "");
}

TEST_F(Commands, FiltersTakeFullColourAndGreyOnly)
{
    // Modes other than 1 and 3 are refused by every filter without a box, so the history stays
    // empty.
    for (std::uint8_t mode : {2, 4, 5, 6, 7, 8}) {
        TFormPainter* w = Window(Pattern(20, 20, mode));
        EXPECT_FALSE(w->Sharp(75));
        EXPECT_FALSE(w->SharpEdge());
        EXPECT_FALSE(w->Smooth(60));
        EXPECT_FALSE(w->SmoothEdge());
        EXPECT_FALSE(w->NoiseClear1());
        EXPECT_FALSE(w->NoiseClear2());
        EXPECT_FALSE(w->NegaPosi());
        EXPECT_TRUE(w->UndoList.empty());
        delete w;
    }
    EXPECT_TRUE(boxes.empty());

    // A filtered grey picture stays grey; the view keeps its scroll position.
    TFormPainter* g = Window(Pattern(700, 500, 3));
    g->FramePainter->VertScrollBar.SetPosition(33);
    // A grey picture is filtered in place: mode 3 kept and the vertical scroll still at 33.
    ASSERT_TRUE(g->SmoothEdge());
    EXPECT_EQ(g->Picture->colorMode, 3);
    EXPECT_EQ(g->StatusBar->PanelText(1), u"白黒 256 階調"_qs);
    EXPECT_EQ(g->FramePainter->VertScrollBar.Position(), 33);
}

TEST_F(Commands, SharpStrengthsAndNegaPosiTwice)
{
    // Sums the absolute differences of every byte, fourth bytes included; the bytes are promoted
    // to int before subtracting, so negative differences are fine.
    auto distance = [](const Graphics::TBitmap& a, const Graphics::TBitmap& b) {
        long long d = 0;
        const auto* p = static_cast<const std::uint8_t*>(a.Bits());
        const auto* q = static_cast<const std::uint8_t*>(b.Bits());
        for (std::size_t i = 0; i < a.ByteSize(); ++i)
            d += std::abs(p[i] - q[i]);
        return d;
    };
    TFormPainter* w = Window(Pattern(40, 30));
    PMemBitmap original = w->Picture->GetBitmap();
    ASSERT_TRUE(w->Sharp(95));
    const long long weak = distance(*w->Picture->GetBitmap(), *original);
    ASSERT_TRUE(w->Undo());
    // A smaller Sharp value changes the picture more: 95 must give a smaller distance than 75.
    ASSERT_TRUE(w->Sharp(75));
    const long long strong = distance(*w->Picture->GetBitmap(), *original);
    EXPECT_GT(weak, 0);
    EXPECT_LT(weak, strong);
    ASSERT_TRUE(w->Undo());
    // Undo brings back the very bitmap held before, not a copy with equal pixels.
    EXPECT_TRUE(w->Picture->GetBitmap() == original);

    ASSERT_TRUE(w->NegaPosi());
    // Two inversions give the original pixels but leave two history steps.
    ASSERT_TRUE(w->NegaPosi());
    EXPECT_TRUE(SamePixels(*w->Picture->GetBitmap(), *original));
    EXPECT_EQ(w->UndoList.size(), 2u);
}

TEST_F(Commands, AnalysisChangesNothingAndMatchingIsAFullCommand)
{
    TFormPainter* w = Window(Pattern(30, 20, 2));
    int waitCursors = -1;
    // Records the wait cursor count at the Operation step of each command that follows.
    TFormPainter::CommandFaultInjector = [&](ACommandStep step) {
        if (step == ACommandStep::Operation)
            waitCursors = TWaitCursor::Count();
    };
    ColorDistribution d;
    w->StatusBar->SetPanelText(2, "mark");
    ASSERT_TRUE(w->GetColorDistribution(d));
    EXPECT_EQ(waitCursors, 0);
    // 30 x 20 gives 600 pixels; analysis runs with no wait cursor.
    EXPECT_EQ(d.pixelCount, 600u);
    ColorStatistics s;
    ASSERT_TRUE(w->GetColorStatistics(s));
    EXPECT_GT(s.mean[0], 0.0);
    EXPECT_TRUE(w->UndoList.empty());
    EXPECT_FALSE(w->IsModified());
    EXPECT_EQ(w->StatusBar->PanelText(2), "mark");

    // Matching against the picture's own statistics, on a 256-colour picture: a step of its own, the
    // mode kept.
    ASSERT_TRUE(w->MatchColorType1(s));
    // Matching runs under one wait cursor and adds a history step, unlike analysis.
    EXPECT_EQ(waitCursors, 1);
    ASSERT_TRUE(w->MatchColorType2(s));
    EXPECT_EQ(w->UndoList.size(), 2u);
    EXPECT_EQ(w->Picture->colorMode, 2);
    EXPECT_TRUE(w->IsModified());
}

TEST_F(Commands, RealFailuresOfMemoryAndSwapFiles)
{
    // Out of memory: the result bitmap cannot be had.
    TFormPainter* w = Window(Pattern(64, 48));
    // A limit of 1000 pixels is below the 3072 of a 64 x 48 result; it is restored before any
    // ASSERT can leave the test.
    Graphics::SetPixelLimit(1000);
    EXPECT_FALSE(w->NoiseClear2());
    Graphics::SetPixelLimit(Graphics::kDefaultPixelLimit);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Sjis(u8"<精密ノイズ除去>\n") + Sjis(kMemory));
    EXPECT_TRUE(w->UndoList.empty());

    // The swap file of the current picture is gone.
    TMemoryMode = 1;
    TFormPainter* s = Window(Pattern(64, 48));
    ASSERT_FALSE(s->Picture->swapFileName.Empty());
    // With the current state's swap file removed, the rotation fails with the memory management
    // message and, as in that table row, no status refresh.
    std::remove(PicturePath(s->Picture->swapFileName).c_str());
    s->StatusBar->SetPanelText(2, "mark");
    EXPECT_FALSE(s->RotateReverse(2));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, Sjis(u8"<回転/反転>\n") + Sjis(kKrd));
    EXPECT_EQ(s->StatusBar->PanelText(2), "mark");
    EXPECT_TRUE(s->UndoList.empty());
}

TEST_F(Commands, InSwapModeACommandReadsTheShownPixelsOfTheCurrentStateOnly)
{
    const auto turned = [](PImageBuffer from, char code) {
        PMemBitmap result = CreateMemBitmap();
        RotateGraphics(from->GetBitmap(), result, code);
        return result;
    };
    const PImageBuffer pattern = Pattern(64, 48);
    // The expected half turn, made from a second pattern of the same size.
    const PMemBitmap half = turned(pattern, Rotation::TurnHalf);

    TMemoryMode = 2;
    TFormPainter* w = Window(Pattern(64, 48));
    ASSERT_TRUE(w->RotateReverse(Rotation::TurnHalf));
    // With the current state's file gone, the pixels come from the view, which shows that state.
    std::remove(PicturePath(w->Picture->swapFileName).c_str());
    // Traced: the half turn is current, its file is removed, and the mirror still succeeds by
    // reading the view's pixels.
    ASSERT_TRUE(w->RotateReverse(Rotation::MirrorLeftRight));
    PMemBitmap mirrored = CreateMemBitmap();
    RotateGraphics(half, mirrored, Rotation::MirrorLeftRight);
    EXPECT_TRUE(SamePixels(w->Picture->GetBitmap(), mirrored));

    // After an undo the view shows the state undone to: its file is no longer needed either.
    ASSERT_TRUE(w->RotateReverse(Rotation::MirrorLeftRight));
    ASSERT_TRUE(w->Undo());
    std::remove(PicturePath(w->Picture->swapFileName).c_str());
    ASSERT_TRUE(w->RotateReverse(Rotation::MirrorLeftRight));
    EXPECT_TRUE(SamePixels(w->Picture->GetBitmap(), half));

    // A state of the same size put in place without the view: its own pixels are read, not the view's.
    PMemBitmap flat = CreateMemBitmap();
    flat->SetSize(64, 48);
    // Every pixel is 0x40 in its first three bytes and 0 in the fourth.
    std::memset(flat->Bits(), 0x40, flat->ByteSize());
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            static_cast<std::uint8_t*>(flat->ScanLine(y))[4 * x + 3] = 0;
    // Put in place without updating the view, so the rotation must read this state's own pixels.
    w->Picture = PImageBuffer(new AImageBuffer(flat, 1));
    ASSERT_TRUE(w->RotateReverse(Rotation::TurnLeft));
    EXPECT_TRUE(SamePixels(w->Picture->GetBitmap(), turned(PImageBuffer(new AImageBuffer(flat, 1)), Rotation::TurnLeft)));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Commands, ASwapFileThatCannotBeWrittenForTheResultLeavesTheWindowAsItWas)
{
    // The result is shown before its state is made, so that the old pixels can go first: when the state
    // then fails, the view comes back with its zoom, scroll positions and selection.
    TMemoryMode = 2;
    TFormPainter* w = Window(Pattern(64, 48));
    // A state the window made, whose swap file then exists.
    ASSERT_TRUE(w->NegaPosi()); // the view now shows a state the window made
    ASSERT_TRUE(w->ChangeDisplaySize(dsS0200));
    w->FramePainter->ShowRegion();
    w->FramePainter->SetRegion(RECT{3, 4, 20, 30});
    const AWindowState before(w);
    PMemBitmap pixels = CreateMemBitmap();
    // A copy of the pixels before the command, for checking the view afterwards.
    AssignMemBitmap(w->Picture->GetBitmap(), pixels);

    // A temporary folder that others may write into without the sticky bit is refused for swap files.
    char folder[] = "/tmp/gp-swap-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // 0777 makes the folder writable by everyone without the sticky bit, the case refused for swap
    // files.
    ASSERT_EQ(chmod(folder, 0777), 0);
    const char* tmp = std::getenv("TMPDIR");
    const std::string oldTmp = tmp ? tmp : "";
    setenv("TMPDIR", folder, 1);
    const bool done = w->Sharp(75);
    // TMPDIR is put back and the folder removed before any check can leave the test.
    oldTmp.empty() ? unsetenv("TMPDIR") : setenv("TMPDIR", oldTmp.c_str(), 1);
    rmdir(folder);

    EXPECT_FALSE(done);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Sjis(u8"<シャープ>\n") + Sjis(kKrd));
    AWindowState(w).ExpectSame(before, "sharp");
    // The view shows the old pixels again, and the history keeps only the NegaPosi step.
    EXPECT_TRUE(SamePixels(w->FramePainter->Bitmap, pixels));
    EXPECT_EQ(w->UndoList.size(), 1u);
}

} // namespace
