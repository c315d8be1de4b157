#include "painter_fixture.h"

#include "picture/Picturefile.h"
#include "picture/Waitcursor.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

using History = APainterTest;

// A window holding a loaded picture (a file name, a fresh history) and the states of the commands run
// on it since, each a picture filled with its own number.
struct AHistoryWindow {
    TFormPainter* w;
    std::vector<PImageBuffer> states;

    void Load(int width = 16, int height = 12)
    {
        w->Manager->FileName = AFileName("T:\\a.bmp");
        states = {APainterTest::State(width, height, 1, 0)};
        w->Picture = states[0];
        w->FramePainter->SetPictureZoom(w->Picture->GetBitmap(), dsS0100, false);
    }
    void Command(int width = 16, int height = 12)
    {
        PImageBuffer next = APainterTest::State(width, height, 1, static_cast<std::uint8_t>(states.size()));
        states.push_back(next);
        w->FramePainter->SetPicture(next->GetBitmap(), true, false);
        w->PushHistory(next);
    }
    // Index in states of each entry of a list.
    std::vector<int> Indices(const PImageBufferList& list) const
    {
        std::vector<int> out;
        for (const PImageBuffer& p : list)
            out.push_back(static_cast<int>(std::find(states.begin(), states.end(), p) - states.begin()));
        return out;
    }
    int Current() const { return static_cast<int>(std::find(states.begin(), states.end(), w->Picture) - states.begin()); }
};

TEST_F(History, DepthLimitsTheUndoStatesAndModifiedFollows)
{
    AHistoryWindow h{NewWindow(), {}};
    h.Load();
    for (int i = 0; i < 7; ++i)
        h.Command();
    EXPECT_EQ(h.Indices(h.w->UndoList), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_TRUE(h.w->HistoryTrimmed);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(h.w->Undo());
    EXPECT_FALSE(h.w->Undo());
    EXPECT_EQ(h.Current(), 2);
    EXPECT_EQ(h.Indices(h.w->RedoList), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_TRUE(h.w->IsModified()); // a state was dropped on the way
    EXPECT_EQ(h.w->StatusBar->PanelText(0), u"変更"_qs);

    // Three commands and three undos reach the loaded state: not modified; one redo makes it so again.
    h.Load();
    h.w->UndoList.clear();
    h.w->RedoList.clear();
    h.w->HistoryTrimmed = false;
    for (int i = 0; i < 3; ++i)
        h.Command();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(h.w->Undo());
    EXPECT_TRUE(h.w->UndoList.empty());
    EXPECT_FALSE(h.w->HistoryTrimmed);
    EXPECT_FALSE(h.w->IsModified());
    EXPECT_EQ(h.w->StatusBar->PanelText(0), "");
    ASSERT_TRUE(h.w->Redo());
    EXPECT_EQ(h.Current(), 1);
    EXPECT_TRUE(h.w->IsModified());
    // The view shows the state the window holds.
    EXPECT_TRUE(h.w->FramePainter->Bitmap == h.w->Picture->GetBitmap());

    // A new command after two undos gives up both redo states.
    h.Command();
    ASSERT_TRUE(h.w->Undo());
    ASSERT_TRUE(h.w->Undo());
    EXPECT_EQ(h.w->RedoList.size(), 2u);
    h.Command();
    EXPECT_TRUE(h.w->RedoList.empty());
    EXPECT_FALSE(h.w->CanRedo());
    EXPECT_TRUE(h.w->CanUndo());
}

// A stored depth of 0 or below keeps one state, as the smallest depth the setup dialog offers: neither an
// emptied history nor an unlimited one. The stored value itself stays as it was read.
TEST_F(History, DepthBelowOneKeepsOneStateAndUnlimitedKeepsAll)
{
    for (int depth : {0, -1, std::numeric_limits<int>::min()}) {
        AHistoryWindow h{NewWindow(), {}};
        APreference::Instance()->UndoBuffer = depth;
        h.Load();
        for (int i = 0; i < 3; ++i)
            h.Command();
        EXPECT_EQ(h.Indices(h.w->UndoList), (std::vector<int>{2})) << depth;
        EXPECT_TRUE(h.w->HistoryTrimmed);
        EXPECT_TRUE(h.w->IsModified());
        // Trimming after the setup dialog uses the same minimum.
        ASSERT_TRUE(h.w->Undo());
        h.w->UndoList.push_front(h.states[0]);
        EXPECT_TRUE(h.w->ApplyPreference());
        EXPECT_EQ(h.Indices(h.w->UndoList), (std::vector<int>{0})) << depth; // the redo state goes first
        EXPECT_TRUE(h.w->RedoList.empty()) << depth;
        EXPECT_EQ(APreference::Instance()->UndoBuffer, depth);
    }

    AHistoryWindow h{NewWindow(), {}};
    h.Load();
    APreference::Instance()->UndoBuffer = 2;
    APreference::Instance()->UndoInfinite = true;
    for (int i = 0; i < 12; ++i)
        h.Command();
    EXPECT_EQ(h.w->UndoList.size(), 12u);
    EXPECT_FALSE(h.w->HistoryTrimmed);
    EXPECT_TRUE(h.w->ApplyPreference());
    EXPECT_EQ(h.w->UndoList.size(), 12u);
}

TEST_F(History, TrimmingAfterAPreferenceChangeGivesUpRedoStatesFirst)
{
    struct Case {
        int depth;
        std::vector<int> undo, redo;
        bool trimmed;
    } cases[] = {
        {5, {0, 1, 2}, {4, 5}, false},
        {4, {0, 1, 2}, {4}, false}, // the redo state farthest from the current one goes
        {2, {1, 2}, {}, true},
    };
    for (const Case& c : cases) {
        AHistoryWindow h{NewWindow(), {}};
        APreference::Instance()->UndoBuffer = 5;
        h.Load();
        for (int i = 0; i < 5; ++i)
            h.Command();
        ASSERT_TRUE(h.w->Undo());
        ASSERT_TRUE(h.w->Undo());
        ASSERT_EQ(h.Indices(h.w->UndoList), (std::vector<int>{0, 1, 2}));
        APreference::Instance()->UndoBuffer = c.depth;
        EXPECT_TRUE(h.w->ApplyPreference());
        EXPECT_EQ(h.Indices(h.w->UndoList), c.undo) << c.depth;
        EXPECT_EQ(h.Indices(h.w->RedoList), c.redo) << c.depth;
        EXPECT_EQ(h.w->HistoryTrimmed, c.trimmed) << c.depth;
        EXPECT_EQ(h.Current(), 3);
    }
}

TEST_F(History, UndoKeepsTheLayoutOnlyForTheSameSize)
{
    AHistoryWindow h{NewWindow(), {}};
    h.Load(600, 500);
    h.Command(600, 500); // a colour change
    h.Command(500, 600); // a rotation
    TFramePainter* f = h.w->FramePainter;
    f->SetPictureZoom(f->Bitmap, dsS0200, false);
    f->HorzScrollBar.SetPosition(40);
    ASSERT_TRUE(h.w->Undo());
    EXPECT_EQ(f->HorzScrollBar.Position(), 0); // re-centred and scrolled to the top-left
    f->HorzScrollBar.SetPosition(40);
    f->ShowRegion();
    ASSERT_TRUE(h.w->Undo());
    EXPECT_EQ(f->HorzScrollBar.Position(), 40);
    EXPECT_FALSE(f->RegionShown); // every step removes the selection
    EXPECT_EQ(f->Zoom, dsS0200);
}

TEST_F(History, AFailedStepLeavesViewStateAndListsAsTheyWere)
{
    AHistoryWindow h{NewWindow(), {}};
    h.Load(40, 40);
    h.Command(10, 10);
    // At double size, showing the 40 x 40 state needs a new display bitmap, which cannot be had.
    h.w->FramePainter->SetPictureZoom(h.w->FramePainter->Bitmap, dsS0200, false);
    PMemBitmap shown = h.w->FramePainter->Bitmap;
    h.w->StatusBar->SetPanelText(2, "mark");
    Graphics::SetPixelLimit(1000);
    EXPECT_FALSE(h.w->Undo());
    Graphics::SetPixelLimit(Graphics::kDefaultPixelLimit);
    EXPECT_EQ(h.w->StatusBar->PanelText(2), "mark"); // a failed step renews no status
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, h.w->Handle());
    EXPECT_EQ(boxes[0].text, Sjis(u8"<元に戻す>\nメモリーの残り容量が足りません。そのため処理を行えませんでした。"));
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(h.Current(), 1);
    EXPECT_EQ(h.Indices(h.w->UndoList), (std::vector<int>{0}));
    EXPECT_TRUE(h.w->RedoList.empty());
    EXPECT_TRUE(h.w->FramePainter->Bitmap == shown);
    EXPECT_EQ(h.w->FramePainter->Image->Width(), 20);
    EXPECT_EQ(h.w->FramePainter->Image->Shown().Width(), 20);
    EXPECT_EQ(TWaitCursor::Count(), 0);

    // The same for redo, under its own title.
    ASSERT_TRUE(h.w->Undo());
    Graphics::SetPixelLimit(50);
    EXPECT_FALSE(h.w->Redo());
    Graphics::SetPixelLimit(Graphics::kDefaultPixelLimit);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.substr(0, Sjis(u8"<やり直し>\n").size()), Sjis(u8"<やり直し>\n"));
    EXPECT_EQ(h.Current(), 0);
    EXPECT_EQ(h.Indices(h.w->RedoList), (std::vector<int>{1}));
    EXPECT_TRUE(h.w->UndoList.empty());
    EXPECT_TRUE(h.w->FramePainter->Bitmap == h.w->Picture->GetBitmap());
}

TEST_F(History, SwapFileFailureIsReportedAsMemoryManagement)
{
    TMemoryMode = 1;
    AHistoryWindow h{NewWindow(), {}};
    h.Load();
    h.Command();
    // The earlier state's swap file is gone.
    ASSERT_FALSE(h.states[0]->swapFileName.Empty());
    std::remove(PicturePath(h.states[0]->swapFileName).c_str());
    EXPECT_FALSE(h.w->Undo());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              Sjis(u8"<元に戻す>\n独自メモリー管理に問題が生じました。そのため処理を行えませんでした。"));
    EXPECT_EQ(h.Current(), 1);
    EXPECT_EQ(h.w->UndoList.size(), 1u);
    EXPECT_TRUE(h.w->RedoList.empty());
}

} // namespace
