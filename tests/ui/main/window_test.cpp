/*
 * Checks how the main form arranges its windows and toolbars. First, the tiling arithmetic and the
 * toolbar ordering are tested as plain functions. Then, on a shown form, it covers tiling,
 * minimising, toolbar toggles and picture windows following the bar's bottom. Last, it covers the
 * toolbar layout stored per user and read back at the next start, including damaged stored values.
 * The Arrangement fixture updates the actions before each trigger. ToolbarLayout reads the store
 * directly and rebuilds the form to act as a restart.
 */
#include "mainform_fixture.h"

#include "lib/Registry.h"
#include "platform/win32/gui.h"
#include "platform/win32/message.h"
#include "ui/main/Tiling.h"
#include "ui/main/ToolbarSetup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QToolBar>

#include <climits>
#include <sstream>

namespace {

std::vector<RECT> Tiles(RECT area, size_t count, bool sideBySide)
{
    // Copies TileBounds' result into a std::vector so that Text can iterate and print it.
    const _TK::_CVec<RECT> b = TileBounds(area, count, sideBySide);
    return std::vector<RECT>(b.begin(), b.end());
}

std::string Text(const std::vector<RECT>& rects)
{
    // Each rectangle is written as (left,top,right,bottom), back to back; no rectangles give an
    // empty string.
    std::ostringstream s;
    for (const RECT& r : rects)
        s << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
    return s.str();
}

TEST(Tiling, RowsSideBySideAndColumnsOneAboveTheOther)
{
    // Rows are laid side by side. Five windows in a 600 x 600 area make two rows 300 high: the
    // first has two windows 300 wide, the last has three 200 wide. With sideBySide false, the same
    // split makes columns, each stacked downward. Ten in 1200 x 300 give rows of 3, 3 and 4, each
    // 100 high, with widths 400 and then 300.
    const struct {
        RECT area;
        size_t count;
        bool sideBySide;
        const char* bounds;
    } cases[] = {
        {{0, 100, 1000, 700}, 1, true, "(0,100,1000,700)"},
        {{0, 100, 1000, 700}, 2, true, "(0,100,500,700)(500,100,1000,700)"},
        {{0, 100, 1000, 700}, 2, false, "(0,100,1000,400)(0,400,1000,700)"},
        // One row of three, or one column of three.
        {{0, 100, 900, 700}, 3, true, "(0,100,300,700)(300,100,600,700)(600,100,900,700)"},
        {{0, 100, 900, 700}, 3, false, "(0,100,900,300)(0,300,900,500)(0,500,900,700)"},
        // Two rows: the extra window goes to the last one.
        {{0, 100, 600, 700}, 5, true, "(0,100,300,400)(300,100,600,400)(0,400,200,700)(200,400,400,700)(400,400,600,700)"},
        {{0, 100, 600, 700}, 5, false, "(0,100,300,400)(0,400,300,700)(300,100,600,300)(300,300,600,500)(300,500,600,700)"},
        // Ten: three rows of 3, 3 and 4.
        {{0, 0, 1200, 300}, 10, true,
         "(0,0,400,100)(400,0,800,100)(800,0,1200,100)(0,100,400,200)(400,100,800,200)(800,100,1200,200)"
         "(0,200,300,300)(300,200,600,300)(600,200,900,300)(900,200,1200,300)"},
        // What the divisions leave stays uncovered at the right and bottom.
        {{0, 0, 1001, 501}, 2, true, "(0,0,500,501)(500,0,1000,501)"},
        // Edges given the wrong way round are sorted first.
        {{1000, 700, 0, 100}, 2, true, "(0,100,500,700)(500,100,1000,700)"},
        // An area wider than any int distance still divides.
        {{INT_MIN, 0, INT_MAX, 10}, 2, true, "(-2147483648,0,-1,10)(-1,0,2147483646,10)"},
        {{0, 0, 100, 100}, 0, true, ""},
    };
    // From INT_MIN to INT_MAX the width is 4294967295. Half of it, rounded down, is 2147483647, so
    // the first tile ends at -1 and the second at 2147483646. The last pixel is left uncovered, as
    // in the 1001-wide case where 1000 to 1001 stays open.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.sideBySide ? " side by side" : " one above the other"));
        EXPECT_EQ(Text(Tiles(c.area, c.count, c.sideBySide)), c.bounds);
    }
}

// Hidden bars sort before shown ones. Shown bars sort by posY and then by posX, compared as signed
// values. Equal places are not less, which keeps the order strict. The hidden pair in the last
// case is not ordered, even though their places differ.
TEST(ToolbarOrder, HiddenFirstThenRowByRowFromTheLeft)
{
    // The first two fields are null: the ordering is checked on visibility and place alone.
    auto setup = [](bool visible, int x, int y) { return AToolbarSetup{nullptr, nullptr, visible, x, y}; };
    const struct {
        AToolbarSetup a, b;
        bool less;
    } cases[] = {
        {setup(false, 900, 900), setup(true, 0, 0), true},
        {setup(true, 0, 0), setup(false, 900, 900), false},
        {setup(true, 100, 0), setup(true, 0, 28), true},
        {setup(true, 0, 28), setup(true, 100, 0), false},
        {setup(true, 10, 28), setup(true, 50, 28), true},
        {setup(true, -10, 28), setup(true, 5, 28), true}, // signed
        {setup(true, 10, 28), setup(true, 10, 28), false},
        {setup(false, 10, 28), setup(false, 50, 2), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolbarPositionLess(c.a, c.b), c.less)
            << c.a.visible << c.a.posX << "," << c.a.posY << " / " << c.b.visible << c.b.posX << "," << c.b.posY;
}

struct Arrangement : AMainFormTest {
    void SetUp() override
    {
        AMainFormTest::SetUp();
        Show();
    }
    void Trigger(TAction* action)
    {
        // Updates the actions first, so the command's enabled state is the one a click would find.
        // Pump then lets the resulting moves and layout happen.
        form->ActionList->UpdateActions();
        action->trigger();
        Pump();
    }
    static std::string Bounds(const TFormPainter* p)
    {
        // Left, top, width and height, the order in which the tiling cases are written.
        return "(" + std::to_string(p->Left()) + "," + std::to_string(p->Top()) + "," + std::to_string(p->Width()) +
               "," + std::to_string(p->Height()) + ")";
    }
};

TEST_F(Arrangement, TilingFillsTheWorkAreaBelowTheBarInListOrder)
{
    // The work area 1024 x 740; the bar's height is taken off its top.
    const int top = form->Height();
    // h is the height left below the bar in the 740-high work area.
    const int h = 740 - top;
    // Three side by side: 1024 / 3 = 341 each, at 0, 341 and 682, with one pixel column left over.
    // Five side by side: two rows h / 2 high, the first with two windows 512 wide, the second with
    // three 341 wide. Five one above the other: a column of two windows h / 2 high, then a column
    // of three h / 3 high, the third starting at top + 2 * (h / 3).
    const struct {
        size_t windows;
        bool sideBySide;
        std::vector<std::string> bounds; // of Painters[0], [1], ... as (left, top, width, height)
    } cases[] = {
        {1, true, {"(0," + std::to_string(top) + ",1024," + std::to_string(h) + ")"}},
        {2, true, {"(0," + std::to_string(top) + ",512," + std::to_string(h) + ")",
                   "(512," + std::to_string(top) + ",512," + std::to_string(h) + ")"}},
        {2, false, {"(0," + std::to_string(top) + ",1024," + std::to_string(h / 2) + ")",
                    "(0," + std::to_string(top + h / 2) + ",1024," + std::to_string(h / 2) + ")"}},
        {3, true, {"(0," + std::to_string(top) + ",341," + std::to_string(h) + ")",
                   "(341," + std::to_string(top) + ",341," + std::to_string(h) + ")",
                   "(682," + std::to_string(top) + ",341," + std::to_string(h) + ")"}},
        {5, true, {"(0," + std::to_string(top) + ",512," + std::to_string(h / 2) + ")",
                   "(512," + std::to_string(top) + ",512," + std::to_string(h / 2) + ")",
                   "(0," + std::to_string(top + h / 2) + ",341," + std::to_string(h / 2) + ")",
                   "(341," + std::to_string(top + h / 2) + ",341," + std::to_string(h / 2) + ")",
                   "(682," + std::to_string(top + h / 2) + ",341," + std::to_string(h / 2) + ")"}},
        {5, false, {"(0," + std::to_string(top) + ",512," + std::to_string(h / 2) + ")",
                    "(0," + std::to_string(top + h / 2) + ",512," + std::to_string(h / 2) + ")",
                    "(512," + std::to_string(top) + ",512," + std::to_string(h / 3) + ")",
                    "(512," + std::to_string(top + h / 3) + ",512," + std::to_string(h / 3) + ")",
                    "(512," + std::to_string(top + 2 * (h / 3)) + ",512," + std::to_string(h / 3) + ")"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.windows) + (c.sideBySide ? " side by side" : " one above the other"));
        // Windows stay open from one case to the next and only the missing ones are opened, so the
        // cases must go up in count.
        while (form->Painters.size() < c.windows)
            ASSERT_TRUE(form->OpenPictureFile(Picture(std::to_string(form->Painters.size()) + ".bmp")));
        Pump();
        // One window minimised and one maximised behind the front one: both come back to normal.
        if (c.windows >= 3) {
            form->Painters[1]->SetWindowState(Vcl::wsMinimized);
            form->Painters[2]->SetWindowState(Vcl::wsMaximized);
            ASSERT_EQ(form->Painters[1]->WindowState(), Vcl::wsMinimized);
            ASSERT_EQ(form->Painters[2]->WindowState(), Vcl::wsMaximized);
        }
        // The front window before tiling; tiling must keep it first in the list and keep its
        // focus.
        TFormPainter* front = form->Painters[0];
        desktop.beeps.clear();
        form->ActionList->UpdateActions();
        (c.sideBySide ? form->ActionWindowTileHorizontal : form->ActionWindowTileVertical)->trigger();
        // Checked before Pump: the tiling command sets every window back to normal at once.
        for (size_t i = 0; i < c.windows; ++i)
            EXPECT_EQ(form->Painters[i]->WindowState(), Vcl::wsNormal) << i;
        Pump();
        ASSERT_EQ(form->Painters[0], front) << "the list keeps its order";
        for (size_t i = 0; i < c.windows; ++i) {
            EXPECT_EQ(Bounds(form->Painters[i]), c.bounds[i]) << i;
        }
        // The front window keeps the focus, and no tiling step beeps.
        EXPECT_EQ(QApplication::activeWindow(), front);
        EXPECT_TRUE(desktop.beeps.empty());
    }
}

TEST_F(Arrangement, MinimiseAllAndNoWindowToArrange)
{
    // With no window the commands are disabled, and called all the same they do nothing.
    form->ActionList->UpdateActions();
    // With no picture window, tiling is disabled.
    EXPECT_FALSE(form->ActionWindowTileHorizontal->isEnabled());
    form->ActionWindowTileHorizontalExecute(nullptr);
    form->ActionWindowTileVerticalExecute(nullptr);
    form->ActionWindowMinimizeAllExecute(nullptr);

    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_TRUE(form->OpenPictureFile(Picture(name)));
    Pump();
    form->ActionList->UpdateActions();
    form->ActionWindowMinimizeAll->trigger();
    for (TFormPainter* p : form->Painters)
        EXPECT_EQ(p->WindowState(), Vcl::wsMinimized);
    // Minimising closes nothing: all three windows stay in the list.
    EXPECT_EQ(form->Painters.size(), 3u);
}

TEST_F(Arrangement, EachToolbarItemShowsAndHidesItsBar)
{
    const int barHeight = form->Height();
    // RowHeight is what one extra row of bands adds to the main window's height.
    const int row = form->ControlBar->RowHeight();
    for (auto [toolbar, action] : {std::pair{form->ToolbarFileList, form->ActionToolbarFileList},
                                   std::pair{form->ToolbarFileOpen, form->ActionToolbarFileOpen},
                                   std::pair{form->ToolbarFileSave, form->ActionToolbarFileSave},
                                   std::pair{form->ToolbarFileClose, form->ActionToolbarFileClose},
                                   std::pair{form->ToolbarFileInfo, form->ActionToolbarFileInfo},
                                   std::pair{form->ToolbarShow, form->ActionToolbarShow},
                                   std::pair{form->ToolbarUndo, form->ActionToolbarUndo},
                                   std::pair{form->ToolbarSelect, form->ActionToolbarSelect},
                                   std::pair{form->ToolbarWindow, form->ActionToolbarWindow}}) {
        SCOPED_TRACE(toolbar->objectName().toStdString());
        // The action's check mark must match the band's visibility before and after each toggle.
        const bool shown = form->ControlBar->BandVisible(toolbar);
        ASSERT_EQ(action->isChecked(), shown);
        Trigger(action);
        EXPECT_EQ(form->ControlBar->BandVisible(toolbar), !shown);
        EXPECT_EQ(toolbar->isVisible(), !shown);
        EXPECT_EQ(action->isChecked(), !shown);
        // A bar of the second row brings the row, and the main window grows by it.
        const bool secondRow = toolbar == form->ToolbarFileSave || toolbar == form->ToolbarFileClose ||
                               toolbar == form->ToolbarWindow;
        // Showing a first-row bar leaves the height as it was.
        EXPECT_EQ(form->Height(), secondRow ? barHeight + row : barHeight);
        Trigger(action);
        EXPECT_EQ(form->ControlBar->BandVisible(toolbar), shown);
        EXPECT_EQ(action->isChecked(), shown);
        // Toggling back hides the second row again, and the window returns to its first height.
        EXPECT_EQ(form->Height(), barHeight);
    }
}

// A taller bar (its second row shown) would cover the picture windows below it: they are fitted below it
// again. A picture right under the bar, where one opens, stays right under it as the bar grows or shrinks
// (its frame comes and goes with a change of window manager too); one the user moved lower stays put.
TEST_F(Arrangement, PicturesKeepBelowTheBarAndThoseRightUnderItFollowIt)
{
    ASSERT_TRUE(form->OpenPictureFile(Picture("a.bmp")));
    ASSERT_TRUE(form->OpenPictureFile(Picture("b.bmp")));
    Pump();
    // Opened first, so it is now behind; a picture opens right under the bar.
    TFormPainter* flush = form->Painters[1];
    TFormPainter* lower = form->Painters[0];
    const int before = form->Height();
    ASSERT_EQ(flush->Top(), before);
    // Moved 100 below the bar, as a user would; it must not follow the bar.
    lower->SetTop(before + 100);
    Trigger(form->ActionToolbarWindow);
    const int taller = form->Height();
    ASSERT_GT(taller, before);
    // Showing the window bar adds the second row. The flush picture moves to the new bottom, and
    // the lower one keeps its top.
    EXPECT_EQ(flush->Top(), taller);
    EXPECT_EQ(lower->Top(), before + 100);
    Trigger(form->ActionToolbarWindow);
    EXPECT_EQ(form->Height(), before);
    EXPECT_EQ(flush->Top(), before);
    EXPECT_EQ(lower->Top(), before + 100);
}

// A move of a picture that follows the bar's bottom, lost by a manager still taking the windows (or told back
// with an old place), is asked again as the bar is laid out again when the change settles. A picture the
// manager had elsewhere for a moment as the bar's height changed, that lands right under the bar's former
// bottom, follows too. One the user moved lower stays put.
TEST_F(Arrangement, PicturesFollowingTheBarAreAskedAgainWhereAManagerLostTheirMove)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_TRUE(form->OpenPictureFile(Picture(name)));
    Pump();
    TFormPainter* flush = form->Painters[0];
    TFormPainter* late = form->Painters[1];
    TFormPainter* lower = form->Painters[2];
    const int before = form->Height();
    // The front picture sits at the bar's bottom, the next 3 px below it, and the last 100 below
    // it.
    flush->SetTop(before);
    late->SetTop(before + 3);
    lower->SetTop(before + 100);
    Trigger(form->ActionToolbarWindow);
    const int taller = form->Height();
    ASSERT_EQ(flush->Top(), taller);

    // Acts as if the manager had lost the move: flush is 3 px off the place it was given, and late
    // sits at the bar's former bottom.
    flush->SetTop(taller + 3);
    late->SetTop(before);
    // A work-area change makes the form lay the bar out again. That is when moves the manager lost
    // are asked again.
    SendMessageA(form->Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    Pump();
    EXPECT_EQ(flush->Top(), taller) << "placed again as the bar is laid out again";
    EXPECT_EQ(late->Top(), taller) << "landed under the former bottom";
    EXPECT_EQ(lower->Top(), before + 100);
}

struct ToolbarLayout : AMainFormTest {
    _TK::ARegistry Store() const
    {
        // The key under the current user where the bar layout is kept: the settings key plus
        // \Toolbars, read with reSjis.
        return _TK::ARegistry(_TK::rrCurrentUser, (std::string(APreference::SettingsKey().CStr()) + "\\Toolbars").c_str(),
                              _TK::reSjis);
    }
    // The bars' places as (shown, left, top), in the stored order.
    std::string Layout() const
    {
        std::string s;
        for (QToolBar* bar : {form->ToolbarFileList, form->ToolbarFileOpen, form->ToolbarFileSave, form->ToolbarFileClose,
                              form->ToolbarFileInfo, form->ToolbarShow, form->ToolbarUndo, form->ToolbarSelect,
                              form->ToolbarWindow})
            s += std::string(form->ControlBar->BandVisible(bar) ? "+" : "-") +
                 std::to_string(form->ControlBar->BandLeft(bar)) + "," + std::to_string(form->ControlBar->BandTop(bar)) +
                 " ";
        return s;
    }
    void Restart()
    {
        // Deleting the form and pumping lets it finish closing, and storing its layout, before a
        // new form reads that layout.
        delete form.data();
        Pump();
        form = new TFormQuorvane(nullptr);
        Show();
    }
    // The designed layout in Layout's form. Six bars are shown with top 2, in the first row. The
    // file save, file close and window bars are hidden with top 28.
    static constexpr const char* kDesigned = "+668,2 +11,2 -11,28 -70,28 +47,2 +196,2 +83,2 +401,2 -129,28 ";
};

TEST_F(ToolbarLayout, WithNothingStoredTheBarShowsTheDesignedLayout)
{
    Show();
    EXPECT_EQ(Layout(), kDesigned);
    // The three bars hidden by design show unchecked.
    for (TAction* a : {form->ActionToolbarFileSave, form->ActionToolbarFileClose, form->ActionToolbarWindow})
        EXPECT_FALSE(a->isChecked());
}

TEST_F(ToolbarLayout, ALayoutComesBackAtTheNextStart)
{
    Show();
    // The window bar in the second row, the file list hidden, the undo bar moved to the right end.
    form->ActionToolbarWindow->trigger();
    form->ActionToolbarFileList->trigger();
    form->ControlBar->SetBandLeft(form->ToolbarWindow, 300);
    form->ControlBar->SetBandLeft(form->ToolbarUndo, 700);
    const std::string layout = Layout();
    ASSERT_NE(layout, kDesigned);
    // Closing the form writes the layout to the store.
    form->Close();
    Pump();

    _TK::ARegistry store = Store();
    // Nine visibility flags. The place lists must hold at least nine.
    EXPECT_EQ(store.ReadBoolCount("visible"), 9u);
    EXPECT_GE(store.ReadIntegerCount("pos x"), 9u);
    EXPECT_GE(store.ReadIntegerCount("pos y"), 9u);
    // Each default is the opposite of the expected value, so a missing item fails. Bar 0, the file
    // list, is hidden; bar 8, the window bar, is shown.
    EXPECT_FALSE(store.ReadBoolItem("visible", 0, true));
    EXPECT_TRUE(store.ReadBoolItem("visible", 8, false));

    Restart();
    // After the restart, the same places and the same check marks are back.
    EXPECT_EQ(Layout(), layout);
    EXPECT_FALSE(form->ActionToolbarFileList->isChecked());
    EXPECT_TRUE(form->ActionToolbarWindow->isChecked());
    // The window bar in the second row makes the bar two rows high.
    EXPECT_EQ(form->ControlBar->height(), 2 * form->ControlBar->RowHeight());
}

// Two bands dropped onto the file list's box, which fills its row up to the bands after it: the first
// goes to the row's end, the second, dropped left of it, lands before it; the next start shows the same.
TEST_F(ToolbarLayout, ABandDroppedOntoTheFileListLandsWhereItIsDropped)
{
    Show();
    Vcl::TControlBar* bar = form->ControlBar;
    auto drop = [&](QWidget* band, int left) {
        // The grip lies left of the band, half the left inset from its edge, at its vertical
        // middle.
        const QPoint grip(band->x() - Vcl::TControlBar::InsetLeft / 2, band->y() + band->height() / 2);
        // The drag moves the grip by the distance from the band to the wanted left, and to the
        // file list's row.
        const QPoint to = grip + QPoint(left - band->x(), form->ToolbarFileList->y() - band->y());
        for (auto [type, at] : {std::pair{QEvent::MouseButtonPress, grip}, std::pair{QEvent::MouseMove, to},
                                std::pair{QEvent::MouseButtonRelease, to}}) {
            // The release reports no buttons still held.
            QMouseEvent e(type, at, bar->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &e);
        }
    };
    QToolBar* list = form->ToolbarFileList;
    // The space between two adjacent bands: the right inset of one plus the left inset of the
    // next.
    const int gap = Vcl::TControlBar::InsetRight + Vcl::TControlBar::InsetLeft;
    drop(form->ToolbarUndo, list->x() + 100);
    // Dropped onto the file list's box, the undo bar goes to the row's right end.
    EXPECT_EQ(form->ToolbarUndo->x() + form->ToolbarUndo->width() + Vcl::TControlBar::InsetRight, bar->width());
    // The next drop point must lie left of the undo bar for the second case to mean anything.
    ASSERT_LT(list->x() + 200, form->ToolbarUndo->x());
    drop(form->ToolbarShow, list->x() + 200);
    // Dropped left of the undo bar, the show bar lands right after the file list, and the undo bar
    // follows it one gap later.
    EXPECT_EQ(form->ToolbarShow->x(), list->x() + list->width() + gap);
    EXPECT_EQ(form->ToolbarUndo->x(), form->ToolbarShow->x() + form->ToolbarShow->width() + gap);
    EXPECT_EQ(form->ToolbarUndo->x() + form->ToolbarUndo->width() + Vcl::TControlBar::InsetRight, bar->width());
    const std::string layout = Layout();
    form->Close();
    Pump();
    Restart();
    EXPECT_EQ(Layout(), layout);
}

TEST_F(ToolbarLayout, DamagedStoredLayouts)
{
    // Bands in the second row have top 2 + row.
    const int row = form->ControlBar->RowHeight();
    const struct {
        const char* what;
        std::function<void(_TK::ARegistry&)> store;
        std::function<void()> check;
    } cases[] = {
        {"a count of 5 restores bars 0 to 4 only",
         [](_TK::ARegistry& s) {
             // All nine bars are written shown at 20, 28.
             for (unsigned i = 0; i < 9; ++i) {
                 s.WriteBoolItem("visible", i, true);
                 s.WriteIntegerItem("pos x", i, 20);
                 s.WriteIntegerItem("pos y", i, 28);
             }
             // The visible list's count is set to 5, so only items 0 to 4 are read.
             s.WriteInteger("visible", "count", 5);
         },
         [&] {
             for (QToolBar* bar : {form->ToolbarFileList, form->ToolbarFileOpen, form->ToolbarFileSave,
                                   form->ToolbarFileClose, form->ToolbarFileInfo}) {
                 EXPECT_TRUE(form->ControlBar->BandVisible(bar)) << bar->objectName().toStdString();
                 // Asked for top 28, they land in the second row.
                 EXPECT_EQ(form->ControlBar->BandTop(bar), 2 + row) << bar->objectName().toStdString();
             }
             // Bars 5 to 8 as designed.
             EXPECT_EQ(Layout().substr(Layout().find("+196")), "+196,2 +83,2 +401,2 -129,28 ");
         }},
        {"a count of 12 restores nine",
         [](_TK::ARegistry& s) {
             // Twelve hidden flags and no place lists: nine are read, and every bar is hidden at
             // its designed place.
             for (unsigned i = 0; i < 12; ++i)
                 s.WriteBoolItem("visible", i, false);
         },
         [&] { EXPECT_EQ(Layout(), "-668,2 -11,2 -11,28 -70,28 -47,2 -196,2 -83,2 -401,2 -129,28 "); }},
        {"flags that are neither 1 nor 0, and missing places, keep the designed values",
         [](_TK::ARegistry& s) {
             // Strings instead of flags, and no place lists at all.
             for (unsigned i = 0; i < 9; ++i)
                 s.WriteStringItem("visible", i, "yes");
         },
         [&] { EXPECT_EQ(Layout(), kDesigned); }},
        {"a negative count reads as none",
         [](_TK::ARegistry& s) {
             // Bar 1 is written hidden, but a count of -1 makes the list read as empty, so the bar
             // stays shown.
             s.WriteBoolItem("visible", 1, false);
             s.WriteInteger("visible", "count", -1);
         },
         [&] { EXPECT_EQ(Layout(), kDesigned); }},
        {"places far outside the bar are brought inside it",
         [](_TK::ARegistry& s) {
             // Only bars 1 and 4 are shown, with places at the int limits.
             for (unsigned i = 0; i < 9; ++i)
                 s.WriteBoolItem("visible", i, i == 1 || i == 4);
             s.WriteIntegerItem("pos x", 1, INT_MIN);
             s.WriteIntegerItem("pos y", 1, INT_MAX);
             s.WriteIntegerItem("pos x", 4, INT_MAX);
             s.WriteIntegerItem("pos y", 4, INT_MIN);
         },
         [&] {
             // The information bar in the first row at the bar's right end, the open bar in the row
             // below at its left.
             EXPECT_EQ(form->ControlBar->BandTop(form->ToolbarFileInfo), 2);
             EXPECT_EQ(form->ToolbarFileInfo->x() + form->ToolbarFileInfo->width() + Vcl::TControlBar::InsetRight,
                       form->ControlBar->width());
             EXPECT_EQ(form->ControlBar->BandTop(form->ToolbarFileOpen), 2 + row);
             // The open bar asked for x INT_MIN sits at the left inset, in the second row.
             EXPECT_EQ(form->ControlBar->BandLeft(form->ToolbarFileOpen), Vcl::TControlBar::InsetLeft);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new form: the old one is deleted, and its deletion pumped,
        // before the store is changed.
        delete form.data();
        Pump();
        {
            // The store is written inside this block, so the object is gone before the new form
            // reads the settings.
            _TK::ARegistry s = Store();
            // The old lists are removed, so only what the case writes is stored.
            for (const char* list : {"visible", "pos x", "pos y"})
                s.DeleteKey(list);
            c.store(s);
        }
        form = new TFormQuorvane(nullptr);
        Show();
        c.check();
    }
}

} // namespace
