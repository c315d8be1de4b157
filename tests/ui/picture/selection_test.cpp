#include "painter_fixture.h"

#include <QTest>

// Rectangles compared and printed by the tests (the type lives in the global namespace).
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

namespace {

// The main window's selection commands pass these codes by number.
static_assert(SelLeft == 0 && SelUp == 1 && SelRight == 2 && SelDown == 3 && SelUpLeft == 4 && SelUpRight == 5 &&
              SelDownLeft == 6 && SelDownRight == 7 && SelWholeMove == 8 && SelNone == 9);

struct Selection : APainterTest {
    // A window showing a w x h full-colour picture at the display size.
    TFormPainter* Window(int width, int height, DisplaySize zoom = dsS0100)
    {
        TFormPainter* w = NewWindow();
        w->Manager->FileName = AFileName("T:\\a.bmp");
        w->Picture = State(width, height);
        w->FramePainter->SetPictureZoom(w->Picture->GetBitmap(), zoom, false);
        w->UpdateStatus();
        return w;
    }
    static RECT Region(TFormPainter* w) { return w->FramePainter->Region; }
    // Marks panel 3 so that a later refresh of the status bar shows.
    static void MarkStatus(TFormPainter* w) { w->StatusBar->SetPanelText(3, "mark"); }
    static bool StatusRefreshed(TFormPainter* w) { return w->StatusBar->PanelText(3) != "mark"; }
    static void Activate(TFormPainter* w)
    {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        w->FramePainter->setFocus();
    }
};

TEST_F(Selection, KeysOfTheWindowStartCycleAndEndTheSelection)
{
    TFormPainter* w = Window(640, 480);
    Activate(w);
    QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(w->SelStatus, SelLeft);
    EXPECT_TRUE(w->FramePainter->RegionShown);
    EXPECT_EQ(Region(w), (RECT{0, 0, 640, 480}));
    EXPECT_EQ(w->StatusBar->PanelText(3), "(1, 1)");
    EXPECT_EQ(w->StatusBar->PanelText(4), "(640, 480)");
    EXPECT_EQ(w->StatusBar->PanelText(5), "640 * 480");

    // Tab runs clockwise along the edges, with the frame holding the focus.
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(w->FramePainter, Qt::Key_Tab);
        seen.push_back(w->SelStatus);
    }
    EXPECT_EQ(seen, (std::vector<int>{SelUp, SelRight, SelDown, SelLeft}));
    EXPECT_EQ(QApplication::focusWidget(), w->FramePainter);

    QTest::keyClick(w->FramePainter, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Region(w).left, 10);
    QTest::keyClick(w->FramePainter, Qt::Key_Escape);
    EXPECT_EQ(w->SelStatus, SelNone);
    EXPECT_FALSE(w->FramePainter->RegionShown);
    EXPECT_EQ(w->StatusBar->PanelText(3), "");
}

TEST_F(Selection, TabSwapsOppositeCornersAndKeepsTheOthers)
{
    TFormPainter* w = Window(64, 48);
    const std::pair<int, int> cases[] = {{SelUpLeft, SelDownRight}, {SelDownRight, SelUpLeft},
                                         {SelUpRight, SelDownLeft}, {SelDownLeft, SelUpRight},
                                         {SelWholeMove, SelWholeMove}, {SelNone, SelNone}};
    for (auto [from, to] : cases) {
        w->SetSelectStatus(static_cast<std::uint8_t>(from));
        w->ActionSelChangeStatus->trigger();
        EXPECT_EQ(w->SelStatus, to) << from;
    }

    // A new picture removes the region: Tab then finds no selection and does nothing.
    w->SetSelectStatus(SelLeft);
    w->FramePainter->SetPicture(State(48, 64)->GetBitmap(), false, false);
    w->ActionSelChangeStatus->trigger();
    EXPECT_EQ(w->SelStatus, SelNone);
    EXPECT_FALSE(w->FramePainter->RegionShown);
    EXPECT_EQ(w->StatusBar->PanelText(3), "");
    w->ActionSelCancel->trigger();
    EXPECT_FALSE(w->FramePainter->RegionShown);
}

TEST_F(Selection, WholeMoveFromNothingTakesTheRecordedSize)
{
    APreference::Instance()->SelDx = 100;
    APreference::Instance()->SelDy = 100;
    TFormPainter* w = Window(640, 480);
    EXPECT_TRUE(w->SetSelectStatus(SelWholeMove));
    EXPECT_EQ(Region(w), (RECT{0, 0, 100, 100}));

    TFormPainter* small = Window(60, 40);
    small->SetSelectStatus(SelWholeMove);
    EXPECT_EQ(Region(small), (RECT{0, 0, 60, 40}));

    // From another status the region stays as it is.
    w->SetSelectStatus(SelLeft);
    w->FramePainter->SetRegion(RECT{5, 6, 50, 60});
    w->SetSelectStatus(SelWholeMove);
    EXPECT_EQ(Region(w), (RECT{5, 6, 50, 60}));

    // Recording the size needs a selection.
    EXPECT_TRUE(w->RecordSelectionSize());
    EXPECT_EQ(APreference::Instance()->SelDx, 45);
    EXPECT_EQ(APreference::Instance()->SelDy, 54);
    w->SetSelectStatus(SelNone);
    EXPECT_FALSE(w->RecordSelectionSize());
    EXPECT_EQ(APreference::Instance()->SelDx, 45);
}

TEST_F(Selection, StepsMoveTheEdgesOfTheStatusWithinThePicture)
{
    // A 100 x 80 picture, the region (20, 30)-(60, 70) before each step.
    struct Case {
        int status;
        const char* action;
        RECT expect;
        bool refreshed;
    } cases[] = {
        {SelLeft, "ActionSelSmallLeft", {19, 30, 60, 70}, true},
        {SelLeft, "ActionSelLargeRight", {30, 30, 60, 70}, true},
        {SelLeft, "ActionSelSmallUp", {20, 30, 60, 70}, false}, // the left edge has no vertical step
        {SelUp, "ActionSelLargeUp", {20, 20, 60, 70}, true},
        {SelUp, "ActionSelSmallRight", {20, 30, 60, 70}, false},
        {SelRight, "ActionSelLargeRight", {20, 30, 70, 70}, true},
        {SelDown, "ActionSelLargeDown", {20, 30, 60, 80}, true}, // 10 down: the bottom border
        {SelUpLeft, "ActionSelSmallDown", {20, 31, 60, 70}, true},
        {SelUpLeft, "ActionSelSmallLeft", {19, 30, 60, 70}, true},
        {SelUpRight, "ActionSelSmallLeft", {20, 30, 59, 70}, true},
        {SelDownLeft, "ActionSelSmallUp", {20, 30, 60, 69}, true},
        {SelDownRight, "ActionSelLargeRight", {20, 30, 70, 70}, true},
        {SelWholeMove, "ActionSelLargeDown", {20, 40, 60, 80}, true},   // 10 of room
        {SelWholeMove, "ActionSelLargeLeft", {10, 30, 50, 70}, true},
        {SelWholeMove, "ActionSelLargeUp", {20, 20, 60, 60}, true},
        // Ending the selection dropped that region; a region shown again without a status moves nothing.
        {SelNone, "ActionSelSmallLeft", {0, 0, 100, 80}, false},
    };
    TFormPainter* w = Window(100, 80);
    for (const Case& c : cases) {
        w->SetSelectStatus(SelLeft);
        w->FramePainter->SetRegion(RECT{20, 30, 60, 70});
        w->SetSelectStatus(static_cast<std::uint8_t>(c.status));
        if (c.status == SelNone) // a region without a status still counts as none
            w->FramePainter->ShowRegion();
        MarkStatus(w);
        w->findChild<TAction*>(c.action)->trigger();
        EXPECT_EQ(Region(w), c.expect) << c.status << " " << c.action;
        EXPECT_EQ(StatusRefreshed(w), c.refreshed) << c.status << " " << c.action;
    }
}

TEST_F(Selection, StepsAtThePicturesBorders)
{
    TFormPainter* w = Window(100, 80);
    w->SetSelectStatus(SelLeft);
    // At the border the edge stays, and the status bar is refreshed all the same.
    MarkStatus(w);
    w->ActionSelSmallLeft->trigger();
    EXPECT_EQ(Region(w).left, 0);
    EXPECT_TRUE(StatusRefreshed(w));
    // An edge cannot pass the opposite one.
    for (int i = 0; i < 12; ++i)
        w->ActionSelLargeRight->trigger();
    EXPECT_EQ(Region(w), (RECT{99, 0, 100, 80}));

    // The whole rectangle moves by what is left to the border, and no further.
    w->SetSelectStatus(SelWholeMove);
    w->FramePainter->SetRegion(RECT{80, 70, 96, 78});
    w->ActionSelLargeRight->trigger();
    EXPECT_EQ(Region(w), (RECT{84, 70, 100, 78}));
    MarkStatus(w);
    w->ActionSelLargeRight->trigger();
    EXPECT_EQ(Region(w), (RECT{84, 70, 100, 78}));
    EXPECT_TRUE(StatusRefreshed(w));
    w->ActionSelSmallDown->trigger();
    w->ActionSelSmallDown->trigger();
    w->ActionSelSmallDown->trigger();
    EXPECT_EQ(Region(w), (RECT{84, 72, 100, 80}));
}

TEST_F(Selection, ClicksAtEveryDisplaySize)
{
    // A 101 x 81 picture in the 545 x 401 frame, the region (5, 5)-(60, 50) before each click; the click is
    // in image coordinates.
    struct Case {
        DisplaySize zoom;
        int status;
        QPoint click;
        RECT expect;
    } cases[] = {
        {dsS0100, SelRight, {30, 10}, {5, 5, 31, 50}},
        {dsS0200, SelRight, {21, 10}, {5, 5, 11, 50}}, // trunc(10.5 + 1.0)
        {dsS0200, SelUpLeft, {21, 9}, {10, 4, 60, 50}},
        {dsS0400, SelDownRight, {250, 203}, {5, 5, 63, 51}},
        // 50 % and 25 %: the scale of the width serves both axes (50 / 101, 25 / 101).
        {dsS0050, SelDown, {5, 39}, {5, 5, 60, 79}},
        {dsS0025, SelLeft, {3, 0}, {12, 5, 60, 50}},
        // Fitted into the frame: about 500 pixels wide, s = that width / 101.
        {dsAdjust, SelUp, {0, 100}, {5, 20, 60, 50}},
        // The whole rectangle is centred on the click, its size kept, and stays inside.
        {dsS0100, SelWholeMove, {50, 40}, {23, 18, 78, 63}},
        {dsS0100, SelWholeMove, {99, 79}, {46, 36, 101, 81}},
        {dsS0200, SelWholeMove, {4, 4}, {0, 0, 55, 45}},
        // A click beyond the opposite edge pushes that edge along.
        {dsS0100, SelLeft, {80, 0}, {80, 5, 81, 50}},
        {dsS0100, SelDown, {0, 2}, {5, 5, 60, 6}},
    };
    for (const Case& c : cases) {
        TFormPainter* w = Window(101, 81, c.zoom);
        if (c.zoom == dsAdjust) {
            ASSERT_GT(w->FramePainter->Image->Width(), 400);
        }
        w->SetSelectStatus(SelLeft);
        w->FramePainter->SetRegion(RECT{5, 5, 60, 50});
        w->SetSelectStatus(static_cast<std::uint8_t>(c.status));
        MarkStatus(w);
        w->FramePainterImageMouseDown(w->FramePainter->Image, Vcl::mbLeft, Vcl::ssLeft, c.click.x(), c.click.y());
        w->FramePainterImageMouseUp(w->FramePainter->Image, Vcl::mbLeft, 0, c.click.x(), c.click.y());
        EXPECT_EQ(Region(w), c.expect) << int(c.zoom) << " " << c.status;
        EXPECT_TRUE(StatusRefreshed(w));
        delete w;
    }
}

TEST_F(Selection, ClicksThatMoveNothing)
{
    TFormPainter* w = Window(100, 80, dsAdjust);
    // No selection: the left button does nothing.
    MarkStatus(w);
    w->FramePainterImageMouseDown(w->FramePainter->Image, Vcl::mbLeft, Vcl::ssLeft, 10, 10);
    EXPECT_FALSE(w->FramePainter->RegionShown);
    EXPECT_FALSE(StatusRefreshed(w));

    // A fitted view with no room shows the picture at no size: no pixel is under the mouse.
    w->SetSelectStatus(SelLeft);
    w->FramePainter->SetRegion(RECT{20, 20, 60, 50});
    w->FramePainter->resize(0, 0);
    ASSERT_EQ(w->FramePainter->Image->Width(), 0);
    w->FramePainterImageMouseDown(w->FramePainter->Image, Vcl::mbLeft, Vcl::ssLeft, 10, 10);
    EXPECT_EQ(Region(w), (RECT{20, 20, 60, 50}));

    // The middle button does nothing either.
    w->FramePainter->resize(400, 300);
    w->FramePainterImageMouseDown(w->FramePainter->Image, Vcl::mbMiddle, 0, 0, 0);
    EXPECT_EQ(Region(w), (RECT{20, 20, 60, 50}));
}

TEST_F(Selection, DraggingBeyondThePictureStopsAtItsBorder)
{
    TFormPainter* w = Window(300, 200, dsS0200);
    w->SetSelectStatus(SelDownRight);
    w->FramePainter->SetRegion(RECT{10, 10, 30, 30});
    Vcl::TImage* image = w->FramePainter->Image;
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(Region(w), (RECT{10, 10, 51, 51}));
    QTest::mouseMove(image, QPoint(120, 90));
    EXPECT_EQ(Region(w), (RECT{10, 10, 61, 46}));
    QTest::mouseMove(image, QPoint(5000, 4000)); // far outside: the picture's corner
    EXPECT_EQ(Region(w), (RECT{10, 10, 300, 200}));
    QTest::mouseMove(image, QPoint(-300, -300)); // across the opposite edges: pushed, never inverted
    EXPECT_EQ(Region(w), (RECT{10, 10, 11, 11}));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(-300, -300));
    // After the release a move changes nothing.
    QTest::mouseMove(image, QPoint(100, 100));
    EXPECT_EQ(Region(w), (RECT{10, 10, 11, 11}));

    // The whole rectangle follows the mouse and stays inside.
    w->SetSelectStatus(SelWholeMove);
    w->FramePainter->SetRegion(RECT{0, 0, 20, 10});
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(Region(w), (RECT{10, 5, 30, 15}));
    QTest::mouseMove(image, QPoint(-80, 900));
    EXPECT_EQ(Region(w), (RECT{0, 190, 20, 200}));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(-80, 900));

    // The right button still pans the picture.
    QTest::mousePress(image, Qt::RightButton, {}, QPoint(40, 20));
    EXPECT_TRUE(w->FramePainter->Dragging);
    QTest::mouseRelease(w->FramePainter, Qt::RightButton, {}, QPoint(40, 20));
    EXPECT_FALSE(w->FramePainter->Dragging);
    EXPECT_EQ(Region(w), (RECT{0, 190, 20, 200}));
}

TEST_F(Selection, ScrollKeysAndUndoKeys)
{
    TFormPainter* w = Window(1000, 900);
    TFramePainter* f = w->FramePainter;
    const int client = f->ClientHeight();
    ASSERT_GT(f->VertScrollBar.Range(), client);
    Activate(w);
    QTest::keyClick(f, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(f->VertScrollBar.Position(), client);
    QTest::keyClick(f, Qt::Key_PageUp);
    EXPECT_EQ(f->VertScrollBar.Position(), 0);
    QTest::keyClick(f, Qt::Key_Right);
    QTest::keyClick(f, Qt::Key_Right);
    EXPECT_EQ(f->HorzScrollBar.Position(), 8);
    QTest::keyClick(f, Qt::Key_Left, Qt::ControlModifier); // limited by the bar
    EXPECT_EQ(f->HorzScrollBar.Position(), 0);
    QTest::keyClick(f, Qt::Key_Up);
    EXPECT_EQ(f->VertScrollBar.Position(), 0);
    EXPECT_FALSE(f->RegionShown);

    PImageBuffer first = w->Picture;
    PImageBuffer second = State(1000, 900, 1, 7);
    f->SetPicture(second->GetBitmap(), true, false);
    w->PushHistory(second);
    QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(w->Picture == first);
    QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w->Picture == second);
    QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); // nothing to redo
    EXPECT_TRUE(w->Picture == second);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
