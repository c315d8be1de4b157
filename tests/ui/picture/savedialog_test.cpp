// Choosing the name to save under: the save dialogs' check of the chosen name, the flows of Save and
// Save As through the real dialog, and when saving is offered at all.
#include "file_fixture.h"

#include "platform/vcl/qt/filedialogs.h"
#include "ui/picture/JpegQualityDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

struct SaveDialog : AFileTest {
    void TearDown() override
    {
        // Clearing the driver before the base teardown keeps a driver from one test, which may
        // capture that test's locals by reference, from running in a later test.
        Vcl::SetFileDialogDriver(nullptr);
        AFileTest::TearDown();
    }
    static void Type(QFileDialog& d, const std::string& name)
    {
        // The name is set straight into the dialog's line edit, found by its object name, just as
        // if it had been typed.
        d.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(name));
    }
    static void Accept(QFileDialog& d) { static_cast<QDialog&>(d).accept(); }
    // Posix and Dir both canonicalize, so the folder comparisons hold however each side spells the
    // path.
    std::string Posix(const std::string& name) const { return fs::canonical(Path(name)).string(); }
    static std::string Dir(QFileDialog& d) { return fs::canonical(d.directory().absolutePath().toStdString()).string(); }
};

// Builds the exact bytes a recorded box should hold: the heading line, then the message, both
// converted with Sjis.
std::string Titled(std::u8string_view text)
{
    return Sjis(u8"<保存>\n") + Sjis(text);
}

// This is asked when the name's extension says JPEG but the chosen filter says bitmap; the next
// message is the reverse case.
const std::u8string_view kJpegButBitmap = u8"ファイル名の拡張子が指示しているのは JPEG 形式ですが、\n"
                                          u8"ファイルの種類ではビットマップ形式か指定されています。\n"
                                          u8"ファイル名どおり JPEG 形式で保存しますか?";
const std::u8string_view kBitmapButJpeg = u8"ファイル名の拡張子が指示しているのはビットマップ形式ですが、\n"
                                          u8"ファイルの種類では JPEG 形式か指定されています。\n"
                                          u8"ファイル名どおりビットマップ形式で保存しますか?";
const std::u8string_view kUnknown = u8"未知の画像形式が指定されています。";
const std::u8string_view kOverwrite = u8"指定した名前と同名のファイルがすでに存在します。\n上書きしてよいですか?";

TEST_F(SaveDialog, TheChosenNameIsChecked)
{
    // These existing files make the names "c" (with filter 2's .jpeg) and "a.jpg" raise the
    // overwrite question.
    WriteText(Path("c.jpeg"), "x");
    WriteText(Path("a.jpg"), "x");
    // Each case gives the typed name, the one-based filter index, the answers given to successive
    // boxes in order, whether closing is allowed, and the messages expected in order. For example,
    // a.jpg under filter 3 first asks the format question (yes), then the overwrite question (no),
    // so closing is refused.
    const struct {
        std::string name;
        int filter;
        std::vector<int> answers;
        bool canClose;
        std::vector<std::u8string_view> asked;
    } cases[] = {
        {"b.jpg", 3, {IDYES}, true, {kJpegButBitmap}},
        {"b.jpg", 3, {IDNO}, false, {kJpegButBitmap}},
        {"d.bmp", 1, {IDYES}, true, {kBitmapButJpeg}},
        {"d.BMP", 2, {IDNO}, false, {kBitmapButJpeg}},
        {"e.png", 1, {}, false, {kUnknown}},
        {"e.", 3, {}, false, {kUnknown}},
        {"f.JPEG", 1, {}, true, {}},
        {"c", 2, {IDYES}, true, {kOverwrite}}, // the filter's extension names the file checked
        {"c", 2, {IDNO}, false, {kOverwrite}},
        {"c", 1, {}, true, {}},
        {"a.jpg", 3, {IDYES, IDNO}, false, {kJpegButBitmap, kOverwrite}},
        {"a.jpg", 1, {IDYES}, true, {kOverwrite}},
    };
    // One window serves every case, because the close check is called directly with a fresh
    // TSaveDialog and no dialog is shown.
    TFormPainter* w = NewWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.filter));
        Vcl::TSaveDialog sender(nullptr);
        sender.FileName = Name(c.name).CStr();
        sender.FilterIndex = c.filter;
        // Both lists are reset so each case counts only its own questions and consumes only its
        // own answers.
        boxes.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        bool canClose = true;
        w->SaveDialogCanClose(&sender, canClose);
        EXPECT_EQ(canClose, c.canClose);
        // An assert rather than an expect, so a wrong count stops before c.asked is indexed past
        // its end.
        ASSERT_EQ(boxes.size(), c.asked.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].text, Titled(c.asked[i]));
            EXPECT_EQ(boxes[i].flags, c.asked[i] == kUnknown ? (MB_OK | MB_ICONWARNING) : (MB_YESNO | MB_ICONQUESTION));
        }
    }
}

TEST_F(SaveDialog, SavingAPastedPictureStartsInTheRememberedFolderAndTakesTheFiltersExtension)
{
    fs::create_directory(Path("start"));
    WriteText(Path("start/c.jpeg"), "old");
    APreference* p = APreference::Instance();
    p->UsePictureDialog = false;
    p->FilePath = Name("start").Text();
    p->FilterIndex = 2;
    TFormPainter* w = NewWindow();
    Hold(w, Bitmap(12, 12), 1, AFileName(), false);
    ASSERT_TRUE(w->IsModified());

    // Checks the starting state of the plain dialog, then types "c". Filter 2 adds .jpeg to it,
    // which names the existing start\c.jpeg, so one overwrite question follows.
    Vcl::SetFileDialogDriver([&](QFileDialog& d) {
        EXPECT_EQ(Dir(d), Posix("start"));
        EXPECT_EQ(d.findChild<QComboBox*>("fileTypeCombo")->currentText(), u"JPEG イメージファイル (*.jpeg)"_qs);
        EXPECT_EQ(d.findChild<QLineEdit*>("fileNameEdit")->text(), "");
        EXPECT_EQ(d.findChild<QLabel*>("PicturePreview"), nullptr); // the plain dialog
        Type(d, "c");
        Accept(d);
    });
    answers = {IDYES}; // overwrite c.jpeg
    // Saving as JPEG opens the quality dialog; this clicks its OK button so the save goes on.
    WhenShown<TDialogJpegQuality>([](TDialogJpegQuality* d) { d->ButtonOk->click(); });
    ASSERT_TRUE(w->Save());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Titled(kOverwrite));
    EXPECT_EQ(std::string(w->Manager->FileName.CStr()), std::string(Name("start\\c.jpeg").CStr()));
    // FF D8 is the JPEG start-of-image marker, which shows the file was written as JPEG.
    EXPECT_EQ(Content("start/c.jpeg").substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(std::string(p->FilePath.CStr()), std::string(Name("start").CStr()));
    EXPECT_EQ(p->FilterIndex, 2);
    EXPECT_FALSE(w->IsModified());
    EXPECT_EQ(w->windowTitle().toStdString(), std::to_string(w->WindowNumber) + ". " + Name("start\\c.jpeg").CStr());

    // Once named, saving asks no name again.
    ASSERT_TRUE(w->NegaPosi());
    // Any save dialog now fails the test; rejecting it keeps the flow from waiting on it.
    Vcl::SetFileDialogDriver([](QFileDialog& d) {
        ADD_FAILURE() << "a save dialog";
        d.reject();
    });
    WhenShown<TDialogJpegQuality>([](TDialogJpegQuality* d) { d->ButtonOk->click(); });
    ASSERT_TRUE(w->Save());
    EXPECT_FALSE(w->IsModified());
    EXPECT_EQ(std::string(w->Manager->FileName.CStr()), std::string(Name("start\\c.jpeg").CStr()));
}

TEST_F(SaveDialog, SaveAsStartsFromTheFileNameAndTheExtensionWinsOverTheFilter)
{
    APreference* p = APreference::Instance();
    p->UsePictureDialog = true;
    TFormPainter* w = NewWindow();
    Hold(w, Bitmap(12, 12), 1, Name("a.bmp"));
    Vcl::SetFileDialogDriver([&](QFileDialog& d) {
        EXPECT_EQ(Dir(d), fs::canonical(Folder()).string());
        // The combo's index is zero-based while FilterIndex is one-based, so 2 is the third
        // filter, the bitmap one, taken from a.bmp.
        EXPECT_EQ(d.findChild<QComboBox*>("fileTypeCombo")->currentIndex(), 2);
        EXPECT_EQ(d.findChild<QLineEdit*>("fileNameEdit")->text(), "a");
        EXPECT_NE(d.findChild<QLabel*>("PicturePreview"), nullptr); // the dialog with a preview
        // Selecting the first, JPEG, filter while typing d.bmp raises the bitmap-versus-JPEG
        // question; answering yes saves a bitmap.
        d.selectNameFilter(d.nameFilters()[0]);
        Type(d, "d.bmp");
        Accept(d);
    });
    answers = {IDYES}; // save as a bitmap after all
    ASSERT_TRUE(w->SaveAs());
    // "BM" is the bitmap signature.
    EXPECT_EQ(Content("d.bmp").substr(0, 2), "BM");
    EXPECT_EQ(std::string(w->Manager->FileName.CStr()), std::string(Name("d.bmp").CStr()));
    // The remembered index is the filter that was chosen, 1, not the format actually written.
    EXPECT_EQ(p->FilterIndex, 1);
    // Puts the shared preference back to the plain dialog.
    p->UsePictureDialog = false;
}

TEST_F(SaveDialog, RefusedAndCancelledChoicesChangeNothing)
{
    APreference* p = APreference::Instance();
    p->UsePictureDialog = false;
    p->FilePath = Name("").Text();
    p->FilterIndex = 3;
    TFormPainter* w = NewWindow();
    Hold(w, Bitmap(12, 12), 1, Name("a.jpg"));
    Vcl::SetFileDialogDriver([&](QFileDialog& d) {
        Type(d, "e.png");
        // The unknown-format warning makes the check refuse, so the dialog is still shown and
        // reject cancels it.
        Accept(d); // an unknown format keeps the dialog open
        EXPECT_TRUE(d.isVisible());
        d.reject();
    });
    EXPECT_FALSE(w->SaveAs());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Titled(kUnknown));
    EXPECT_EQ(std::string(w->Manager->FileName.CStr()), std::string(Name("a.jpg").CStr()));
    // A cancelled choice leaves the remembered filter, the file name and the modified flag as they
    // were.
    EXPECT_EQ(p->FilterIndex, 3);
    EXPECT_TRUE(w->IsModified());
    EXPECT_EQ(Entries(), std::vector<std::string>{});
}

TEST_F(SaveDialog, SavingIsOfferedForSavableModes)
{
    TFormPainter* w = NewWindow();
    EXPECT_FALSE(w->CanSave());
    EXPECT_FALSE(w->CanSaveAs());
    for (std::uint8_t mode = 1; mode <= 8; ++mode) {
        SCOPED_TRACE(int(mode));
        // Only modes 1, 2, 3 and 7 may be saved at all.
        const bool savable = mode == 1 || mode == 2 || mode == 3 || mode == 7;
        Hold(w, Bitmap(8, 8), mode, Name("a.bmp"), true);
        EXPECT_EQ(w->CanSave(), savable);
        EXPECT_EQ(w->CanSaveAs(), savable);
        Hold(w, Bitmap(8, 8), mode, Name("a.bmp"), false);
        // With no change pending and the undo list emptied, Save has nothing to do, while Save As
        // still depends only on the mode.
        w->UndoList.clear();
        EXPECT_FALSE(w->CanSave()); // nothing to save
        EXPECT_EQ(w->CanSaveAs(), savable);
        Hold(w, Bitmap(8, 8), mode, AFileName(), false);
        EXPECT_FALSE(w->CanSave()); // no name: only save as
    }
}

} // namespace
