// Closing a picture window: the question about a modified picture and what each answer does.
#include "file_fixture.h"

#include "platform/vcl/qt/filedialogs.h"
#include "ui/picture/JpegQualityDialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

namespace {

// Resets the file dialog driver that some tests install, then runs the base teardown.
struct Close : AFileTest {
    void TearDown() override
    {
        Vcl::SetFileDialogDriver(nullptr);
        AFileTest::TearDown();
    }
    // Closes the window as its close box does; true when it went.
    bool CloseIt(TFormPainter* w)
    {
        // Clearing the messages keeps a WM_PAINTERCLOSE from an earlier window from counting; the
        // window counts as closed only if Close posts that message itself.
        host->messages.clear();
        w->Close();
        for (const AHostMessage& m : host->messages)
            if (m.message == WM_PAINTERCLOSE)
                return true;
        return false;
    }
    std::string Question(TFormPainter* w) const
    {
        // The expected text puts the window's picture label between two fixed Shift JIS parts.
        return Sjis(u8"編集中の画像\n") + MakePictureLabel(w).CStr() + Sjis(u8"\nは変更されています。保存しますか?");
    }
};

TEST_F(Close, EachAnswerOfTheQuestion)
{
    // Each answer is listed with whether the window goes and whether a.bmp is rewritten; Cancel
    // keeps both the window and the old file.
    const struct {
        int answer;
        bool closes;
        bool saves;
    } cases[] = {{IDYES, true, true}, {IDNO, true, false}, {IDCANCEL, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // a.bmp starts as "old", so a save shows as a file beginning with the bitmap signature
        // "BM", and no save leaves "ol".
        WriteText(Path("a.bmp"), "old");
        TFormPainter* w = NewWindow();
        Hold(w, Bitmap(8, 8), 1, Name("a.bmp"));
        // Built before CloseIt, while the window still exists.
        const std::string question = Question(w);
        boxes.clear();
        // The next message box returns this answer.
        answers = {c.answer};
        EXPECT_EQ(CloseIt(w), c.closes);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, question); // no title
        EXPECT_EQ(boxes[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(boxes[0].owner, w->Handle());
        EXPECT_EQ(Content("a.bmp").substr(0, 2), c.saves ? "BM" : "ol");
    }
}

TEST_F(Close, AnUnmodifiedWindowOrOneClosedWithoutQueryGoesUnasked)
{
    // The final boxes.empty() check covers all three windows: none of them asks.
    TFormPainter* empty = NewWindow();
    EXPECT_TRUE(CloseIt(empty));
    TFormPainter* loaded = NewWindow();
    Hold(loaded, Bitmap(8, 8), 1, Name("a.bmp"), false);
    EXPECT_TRUE(CloseIt(loaded));
    TFormPainter* modified = NewWindow();
    Hold(modified, Bitmap(8, 8), 1, Name("a.bmp"));
    host->messages.clear();
    modified->CloseWithoutQuery();
    EXPECT_EQ(host->messages.back().message, WM_PAINTERCLOSE);
    EXPECT_TRUE(boxes.empty());
    // CloseWithoutQuery drops the change, so no file is written.
    EXPECT_FALSE(fs::exists(Path("a.bmp")));
}

TEST_F(Close, AFailedOrCancelledSaveKeepsTheWindowOpen)
{
    // The save fails: the file is read-only.
    WriteText(Path("a.bmp"), "old");
    ::chmod(Path("a.bmp").c_str(), 0444);
    TFormPainter* w = NewWindow();
    Hold(w, Bitmap(8, 8), 1, Name("a.bmp"));
    answers = {IDYES};
    EXPECT_FALSE(CloseIt(w));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, Sjis(u8"<保存>\n画像の保存に失敗しました。\n") + Name("a.bmp").CStr() +
                                 Sjis(u8"\nファイルに書き出せませんでした。\nファイルは読み取り専用です。"));
    EXPECT_TRUE(w->IsModified());
    EXPECT_EQ(Content("a.bmp"), "old");

    // The JPEG quality dialog is cancelled.
    TFormPainter* j = NewWindow();
    Hold(j, Bitmap(8, 8), 1, Name("b.jpg"));
    boxes.clear();
    answers = {IDYES};
    // Cancelling the quality dialog stops the save before any file is written, so the question is
    // the only box shown.
    WhenShown<TDialogJpegQuality>([](TDialogJpegQuality* d) { d->ButtonCancel->click(); });
    EXPECT_FALSE(CloseIt(j));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(fs::exists(Path("b.jpg")));
}

TEST_F(Close, APastedPictureIsSavedUnderANameAskedFirst)
{
    fs::create_directory(Path("pictures"));
    APreference* p = APreference::Instance();
    // These preferences make the save dialog start in the pictures folder, which the second driver
    // checks through folder.
    p->UsePictureDialog = false;
    p->FilePath = Name("pictures").Text();
    p->FilterIndex = 3;

    // Cancel in the save dialog: the window stays.
    TFormPainter* w = NewWindow();
    // A default AFileName leaves the window without a name, so Yes must first ask for one.
    Hold(w, Bitmap(8, 8), 1, AFileName(), false);
    answers = {IDYES};
    // reject works as the dialog's Cancel, so the save stops and the window stays open.
    Vcl::SetFileDialogDriver([](QFileDialog& d) { d.reject(); });
    EXPECT_FALSE(CloseIt(w));

    // A name chosen: saved there, then closed.
    answers = {IDYES};
    std::string folder;
    Vcl::SetFileDialogDriver([&](QFileDialog& d) {
        // Comparing canonical paths on both sides ignores symlinks and relative parts.
        folder = fs::canonical(d.directory().absolutePath().toStdString()).string();
        // The name field is found by its object name and given "pasted" without an extension.
        d.findChild<QLineEdit*>("fileNameEdit")->setText("pasted");
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_TRUE(CloseIt(w));
    EXPECT_EQ(folder, fs::canonical(Path("pictures")).string());
    // The .bmp extension is added to the typed name.
    EXPECT_EQ(Content("pictures/pasted.bmp").substr(0, 2), "BM");
}

} // namespace
