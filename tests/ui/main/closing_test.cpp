#include "mainform_fixture.h"

#include "lib/SharedMem.h"
#include "platform/win32/file.h"
#include "platform/win32/message.h"

#include <QApplication>

#include <filesystem>

namespace {

struct Closing : AMainFormTest {
    // Three pictures, the front two changed: c (front), b changed, a unchanged behind them.
    void OpenThree()
    {
        Show();
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
            ASSERT_TRUE(form->OpenPictureFile(Picture(name)));
            windows.push_back(form->Painters[0]);
        }
        PMemBitmap b = CreateMemBitmap();
        b->SetSize(16, 12);
        for (TFormPainter* p : {windows[1], windows[2]})
            p->PushHistory(PImageBuffer(new AImageBuffer(b, 1)));
        Pump();
    }
    std::string Question(TFormPainter* p) const
    {
        return FormatArg(AMString(Sjis(u8"編集中の画像\n%s\nは変更されています。保存しますか?").c_str()),
                         MakePictureLabel(p))
            .CStr();
    }
    std::string Registry() const
    {
        std::ifstream in(root + "/registry/user.reg");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool AllOpen() const
    {
        for (const QPointer<TFormPainter>& p : windows)
            if (!p)
                return false;
        return true;
    }
    std::vector<QPointer<TFormPainter>> windows;
};

TEST_F(Closing, UnchangedPicturesCloseWithoutAQuestion)
{
    Show();
    form->OpenPictureFile(Picture("a.bmp"));
    form->OpenPictureFile(Picture("b.bmp"));
    form->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form->Painters.empty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_NE(Registry().find("allow multi open"), std::string::npos) << "the preferences are written at closing";
}

TEST_F(Closing, EachChangedPictureIsAskedAboutFrontFirst)
{
    OpenThree();
    const std::string front = Question(windows[2]);
    const std::string behind = Question(windows[1]);
    desktop.answers = {IDNO, IDNO};
    form->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_EQ(desktop.boxes[0].text, front);
    EXPECT_EQ(desktop.boxes[1].text, behind);
    EXPECT_EQ(desktop.boxes[0].flags & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_TRUE(form->Painters.empty());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Closing, KeptPicturesAreSavedLastFirstAndAFailedSaveStopsTheClose)
{
    OpenThree();
    windows[0]->PushHistory(windows[0]->Picture); // all three changed now: c, b, a in the list
    for (TFormPainter* p : {windows[0], windows[1], windows[2]})
        ASSERT_TRUE(p->IsModified());
    // b cannot be written: the layer keeps the read-only flag also for root.
    ASSERT_TRUE(SetFileAttributesA("T:\\b.bmp", FILE_ATTRIBUTE_READONLY));
    desktop.answers = {IDYES, IDYES, IDYES, IDOK}; // keep all three; then b's save failure
    form->ActionList->UpdateActions();
    form->ActionFileCloseAll->trigger();
    Pump();
    EXPECT_TRUE(AllOpen()) << "nothing closes";
    EXPECT_FALSE(windows[0]->IsModified()) << "a, the last, was saved first";
    EXPECT_TRUE(windows[1]->IsModified());
    EXPECT_TRUE(windows[2]->IsModified()) << "c was never reached";
    EXPECT_EQ(QApplication::activeWindow(), windows[1].data()) << "the window whose save failed";

    // Writable again: the close saves b and c and ends.
    ASSERT_TRUE(SetFileAttributesA("T:\\b.bmp", 0));
    desktop.answers = {IDYES, IDYES};
    form->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form->Painters.empty());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Closing, CancelKeepsEveryPictureAndTheProgram)
{
    OpenThree();
    desktop.answers = {IDNO, IDCANCEL};
    form->Close();
    Pump();
    EXPECT_TRUE(AllOpen());
    EXPECT_EQ(form->Painters.size(), 3u);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Registry().find("allow multi open"), std::string::npos) << "nothing stored while the program runs";
}

TEST_F(Closing, AHandedOverNameOpensAndAnEmptyOneDoesNothing)
{
    Show();
    Picture("long-name-first.bmp");
    Picture("b.bmp");
    // The first block's longer name leaves its tail behind the second's zero.
    _TK::_CVec<unsigned char> block(260, 0);
    for (const char* name : {"T:\\long-name-first.bmp", "T:\\b.bmp"}) {
        std::memcpy(block.data(), name, std::strlen(name) + 1);
        SendSharedBlock(form->Handle(), block);
    }
    EXPECT_EQ(Labels().size(), 2u);
    EXPECT_STREQ(form->Painters[0]->Manager->FileName.CStr(), "T:\\b.bmp");
    // Nobody holds a block: nothing opens.
    SendMessageA(form->Handle(), WM_INTERPROCOPEN, 0, static_cast<LPARAM>(form->Handle()));
    EXPECT_EQ(form->Painters.size(), 2u);
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_TRUE(desktop.beeps.empty()) << "a hand-over opens without a beep";
}

} // namespace
