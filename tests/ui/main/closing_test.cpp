#include "mainform_fixture.h"

#include "lib/SharedMem.h"
#include "platform/win32/file.h"
#include "platform/win32/message.h"
#include "support/file_renames.h"
#include "support/shown_form.h"
#include "ui/main/SaveSelectForm.h"

#include <QApplication>

#include <filesystem>
#include <fstream>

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

TEST_F(Closing, TheChangedPicturesAreListedFrontFirstAndUncheckedOnesCloseUnsaved)
{
    OpenThree();
    std::vector<std::string> rows;
    WhenShown<TFormSaveSelect>([&](TFormSaveSelect& f) {
        for (int i = 0; i < f.ListView->Count(); ++i) {
            rows.push_back(f.ListView->Item(i)->text(2).toStdString());
            EXPECT_FALSE(f.ListView->Item(i)->Checked());
        }
        f.ButtonOk->click();
    });
    form->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rows, (std::vector<std::string>{"c.bmp", "b.bmp"}));
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_TRUE(form->Painters.empty());
    EXPECT_FALSE(form->isVisible());
    // The file still holds the picture as it was written (its pixels 0x40), not the change.
    std::ifstream c(root + "/c.bmp", std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(c), {});
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.back(), '\x40') << "c was not saved";
}

TEST_F(Closing, CheckedPicturesAreSavedLastFirstAndAFailedSaveStopsTheClose)
{
    OpenThree();
    windows[0]->PushHistory(windows[0]->Picture); // all three changed now: c, b, a in the list
    for (TFormPainter* p : {windows[0], windows[1], windows[2]})
        ASSERT_TRUE(p->IsModified());
    // b cannot be written: the layer keeps the read-only flag also for root.
    ASSERT_TRUE(SetFileAttributesA("T:\\b.bmp", FILE_ATTRIBUTE_READONLY));
    WhenShown<TFormSaveSelect>([](TFormSaveSelect& f) {
        f.ButtonSelectAll->click();
        f.ButtonOk->click();
    });
    desktop.answers = {IDOK}; // b's save failure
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
    WhenShown<TFormSaveSelect>([](TFormSaveSelect& f) {
        EXPECT_EQ(f.ListView->Count(), 2);
        f.ButtonSelectAll->click();
        f.ButtonOk->click();
    });
    form->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form->Painters.empty());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Closing, CancelKeepsEveryPictureAndTheProgram)
{
    OpenThree();
    for (TAction* action : {form->ActionFileCloseAll, form->ActionFileExit}) {
        SCOPED_TRACE(action->text().toStdString());
        WhenShown<TFormSaveSelect>([](TFormSaveSelect& f) {
            f.ButtonSelectAll->click();
            f.ButtonCancel->click();
        });
        form->ActionList->UpdateActions();
        action->trigger();
        Pump();
        EXPECT_TRUE(AllOpen());
        EXPECT_EQ(form->Painters.size(), 3u);
        EXPECT_TRUE(windows[2]->IsModified()) << "nothing saved";
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), windows[2].data()) << "the front picture";
    }
    EXPECT_EQ(Registry().find("allow multi open"), std::string::npos) << "nothing stored while the program runs";
}

// The save selection stores its place and columns, the main window its layout and the preferences: a
// close takes all of them to the settings file in one write, and a cancelled one what it changed in one.
struct ClosingWrites : Closing, ::testing::WithParamInterface<bool> {};

TEST_P(ClosingWrites, AClosingThatAsksWhatToSaveWritesTheSettingsOnce)
{
    const bool ok = GetParam();
    OpenThree();
    std::filesystem::create_directories(root + "/registry");
    AFileRenames writes(root + "/registry", "user.reg");
    ASSERT_GE(writes.Count(), 0) << "the settings folder cannot be watched";
    WhenShown<TFormSaveSelect>([ok](TFormSaveSelect& f) { (ok ? f.ButtonOk : f.ButtonCancel)->click(); });
    form->Close();
    Pump();
    EXPECT_EQ(form->isVisible(), !ok);
    EXPECT_EQ(writes.Count(), 1);
    EXPECT_EQ(Registry().find("allow multi open") != std::string::npos, ok) << "the preferences only at the end";
}

INSTANTIATE_TEST_SUITE_P(Answers, ClosingWrites, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ok" : "Cancel"; });

// The form's end without the close's question before it (the program's end): the layout and the preferences
// reach the settings file in one write all the same.
TEST_F(Closing, AnEndWithoutTheQuestionWritesTheSettingsOnce)
{
    OpenThree();
    std::filesystem::create_directories(root + "/registry");
    AFileRenames writes(root + "/registry", "user.reg");
    ASSERT_GE(writes.Count(), 0) << "the settings folder cannot be watched";
    Vcl::TCloseAction action = Vcl::caHide;
    form->FormClose(action);
    Pump();
    EXPECT_EQ(writes.Count(), 1);
    EXPECT_NE(Registry().find("allow multi open"), std::string::npos) << "the preferences stored";
}

TEST_F(Closing, CloseAllWithoutChangedPicturesAsksNothing)
{
    Show();
    form->OpenPictureFile(Picture("a.bmp"));
    form->OpenPictureFile(Picture("b.bmp"));
    bool asked = false;
    WhenShown<TFormSaveSelect>([&](TFormSaveSelect&) { asked = true; });
    form->ActionList->UpdateActions();
    form->ActionFileCloseAll->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Pump();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(form->Painters.empty());
    EXPECT_TRUE(form->isVisible()) << "the program goes on";
    EXPECT_TRUE(desktop.beeps.empty());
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
