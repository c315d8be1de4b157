#include "painter_fixture.h"

#include "platform/vcl/qt/application.h"
#include "platform/win32/message.h"

#include <cstring>
#include <stdexcept>

namespace {

using Painter = APainterTest;

TEST_F(Painter, NumberingAndPlacementBelowTheMainWindow)
{
    const int first = TFormPainter::NextWindowNumber;
    TFormPainter* a = NewWindow();
    EXPECT_EQ(a->WindowNumber, first);
    EXPECT_EQ(a->Left(), 10);
    EXPECT_EQ(a->Top(), 20 + 60);
    EXPECT_EQ(a->Width(), 545);
    EXPECT_EQ(a->Height(), 420);
    EXPECT_EQ(a->windowTitle().toStdString(), std::to_string(first) + ". ");
    a->CloseWithoutQuery();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(windows[0].isNull()); // caFree: the window frees itself

    TFormPainter* b = NewWindow();
    EXPECT_EQ(b->WindowNumber, first + 1); // numbers are not reused
}

TEST_F(Painter, MessagesToTheMainWindowInOrder)
{
    TFormPainter* w = NewWindow();
    host->messages.clear();
    w->FormActivate();
    const std::string dir = TestTempDir();
    EXPECT_EQ(DeliverDroppedFiles(w->Handle(), {dir + "/a.jpg", dir + "/b.bmp"}), 0x55);
    w->Close();
    ASSERT_EQ(host->messages.size(), 3u);
    const UINT order[] = {WM_PAINTERACTIVATE, WM_DROPFILES, WM_PAINTERCLOSE};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host->messages[i].message, order[i]);
    for (int i : {0, 2}) {
        EXPECT_EQ(host->messages[i].wParam, static_cast<WPARAM>(w->WindowNumber));
        EXPECT_EQ(host->messages[i].lParam, reinterpret_cast<LPARAM>(w));
    }
    EXPECT_EQ(host->dropped, (std::vector<std::string>{"T:\\a.jpg", "T:\\b.bmp"}));
}

TEST_F(Painter, StatusBarTexts)
{
    TFormPainter* w = NewWindow();
    auto panels = [w] {
        std::vector<QString> t;
        for (int i = 0; i < 6; ++i)
            t.push_back(w->StatusBar->PanelText(i));
        return t;
    };
    EXPECT_EQ(w->StatusBar->PanelCount(), 7);
    EXPECT_EQ(panels(), std::vector<QString>(6));

    // A 640 x 480 full-colour picture just loaded, without selection.
    w->Manager->FileName = AFileName("T:\\pictures\\a.jpg");
    w->Picture = State(640, 480, 1);
    w->FramePainter->SetPictureZoom(w->Picture->GetBitmap(), dsS0100, false);
    w->UpdateStatus();
    EXPECT_EQ(panels(), (std::vector<QString>{"", u"カラー 16,777,216 色"_qs, "640 * 480", "", "", ""}));
    EXPECT_EQ(w->windowTitle(), QString::number(w->WindowNumber) + ". T:\\pictures\\a.jpg");
    EXPECT_FALSE(w->IsModified());

    // A selection being edited: first and last pixel counted from 1, and its size.
    w->FramePainter->ShowRegion();
    w->FramePainter->SetRegion(RECT{10, 20, 110, 70});
    w->SelStatus = SelWholeMove;
    w->UpdateStatus();
    EXPECT_EQ(panels(), (std::vector<QString>{"", u"カラー 16,777,216 色"_qs, "640 * 480", "(11, 21)", "(110, 70)",
                                              "100 * 50"}));
    // Without a shown region the selection status falls back to none.
    w->FramePainter->HideRegion();
    w->UpdateStatus();
    EXPECT_EQ(w->SelStatus, SelNone);
    EXPECT_EQ(panels()[3], "");

    // Colour-mode names, and a pasted picture (no file name) is modified at once.
    const std::pair<std::uint8_t, QString> modes[] = {
        {2, u"カラー 256 色"_qs}, {3, u"白黒 256 階調"_qs}, {4, u"カラー 16 色"_qs}, {5, u"白黒 16 階調"_qs},
        {6, u"カラー 2 色"_qs},   {7, u"白黒 2 階調"_qs},   {8, u"未知"_qs},         {0, u"未知"_qs}};
    w->Manager->FileName = AFileName();
    for (const auto& [mode, name] : modes) {
        w->Picture = State(16, 8, mode);
        w->UpdateStatus();
        EXPECT_EQ(panels()[1], name);
        EXPECT_EQ(panels()[0], u"変更"_qs);
    }
    EXPECT_TRUE(w->IsModified());
    EXPECT_EQ(std::string(MakePictureLabel(w).CStr()), std::to_string(w->WindowNumber) + ". ");
}

TEST_F(Painter, RelayoutKeepsTheWindowInTheAreaBelowTheMainWindow)
{
    metrics.workArea = RECT{0, 0, 800, 600};
    TFormPainter* w = NewWindow();
    struct Case {
        int left, top, width, height;
        int expectLeft, expectTop, expectWidth, expectHeight;
    } cases[] = {
        {0, 60, 1000, 400, 0, 60, 800, 400},  // wider than the area: shrinks
        {500, 100, 400, 300, 400, 100, 400, 300}, // sticks out on the right: moves left
        {-50, 100, 400, 300, 0, 100, 400, 300},   // left of the area
        {10, 0, 300, 300, 10, 60, 300, 300},      // over the main window: moves down
        {10, 400, 300, 700, 10, 60, 300, 540},    // higher than the area below the bar
        {10, 400, 300, 300, 10, 300, 300, 300},   // sticks out at the bottom
    };
    for (const Case& c : cases) {
        w->SetBounds(c.left, c.top, c.width, c.height);
        QCoreApplication::processEvents();
        ASSERT_TRUE(PostMessageA(w->Handle(), WM_RELAYOUT, 0, 0));
        QCoreApplication::processEvents();
        EXPECT_EQ(w->Left(), c.expectLeft) << c.left << "," << c.top;
        EXPECT_EQ(w->Top(), c.expectTop) << c.left << "," << c.top;
        EXPECT_EQ(w->Width(), c.expectWidth) << c.left << "," << c.top;
        EXPECT_EQ(w->Height(), c.expectHeight) << c.left << "," << c.top;
    }

    MINMAXINFO info{};
    EXPECT_EQ(SendMessageA(w->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.ptMaxSize.x, 800);
    EXPECT_EQ(info.ptMaxSize.y, 540);
    EXPECT_EQ(info.ptMaxPosition.x, 0);
    EXPECT_EQ(info.ptMaxPosition.y, 60);
}

TEST_F(Painter, ARelayoutThatFailsSaysSoWithoutATitle)
{
    TFormPainter* w = NewWindow();
    const std::pair<std::function<void()>, const char8_t*> failures[] = {
        {[] { throw std::bad_alloc(); }, u8"メモリーの残り容量が足りません。そのため処理を行えませんでした。"},
        {[] { throw std::runtime_error("x"); }, u8"システムリソースが足りません。そのため処理を行えませんでした。"},
    };
    for (const auto& [failure, message] : failures) {
        boxes.clear();
        host->heightFailure = failure;
        EXPECT_EQ(w->WMRelayout(), 0);
        host->heightFailure = nullptr;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, w->Handle());
        EXPECT_EQ(boxes[0].text, Sjis(message));
        EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONERROR);
    }
}

TEST_F(Painter, ApplyPreferenceSetsTheBackgroundColour)
{
    TFormPainter* w = NewWindow();
    EXPECT_EQ(w->FramePainter->Color(), 0x808080);
    APreference::Instance()->BgColor = 0x0000FF;
    EXPECT_TRUE(w->ApplyPreference());
    EXPECT_EQ(w->FramePainter->Color(), 0x0000FF);
    EXPECT_EQ(w->FramePainter->palette().color(QPalette::Window), QColor(255, 0, 0));
    // A stored colour code with a high byte shows as the colour of its low bytes.
    APreference::Instance()->BgColor = static_cast<std::int32_t>(0xFF00000F);
    EXPECT_TRUE(w->ApplyPreference());
    EXPECT_EQ(w->FramePainter->Color(), 0x00000F);
    w->FramePainter->SetBackColor(0);
    w->FormShow();
    EXPECT_EQ(w->FramePainter->Color(), 0x00000F);
}

} // namespace
