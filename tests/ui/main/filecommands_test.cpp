/*
 * Checks the five-line picture report and drives the main window's information and file-open
 * commands end to end. The FileCommands fixture shows the main form, refreshes the actions before
 * triggering them, and captures what the information form shows from inside WhenShown before
 * closing it, so each test only states its expectations. OpenCommand adds Choose, which a file
 * dialog driver calls to pick a filter, type names and accept. Results are observed through the
 * fixture desktop's record of beeps and message boxes, the preferences, and the main form's
 * Painters list, whose first entry is the front picture. TearDown clears the static dialog driver
 * and fault injector so no hook outlives its test.
 */
#include "mainform_fixture.h"

#include "picture/Waitcursor.h"
#include "support/shown_form.h"
#include "support/test_data.h"
#include "ui/main/InfoForm.h"
#include "ui/services/Messagetext.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <stdexcept>
#include <unordered_set>

namespace {

// Copies the AMString by pointer and length rather than as a C string, so the compared bytes are
// exactly the report's.
std::string Report(std::int32_t number, const char* name, std::int32_t width, std::int32_t height, std::uint8_t mode,
                   std::uint32_t colours)
{
    const AMString r = MakePictureReport(number, AMString(name), width, height, mode, colours);
    return std::string(r.CStr(), r.Length());
}

TEST(PictureReport, FiveLinesWithGroupedSizesAndTheModesName)
{
    // Each case pairs the inputs with the whole report written in UTF-8; Sjis converts it, so the
    // check is byte for byte with CR LF line ends. Sizes are grouped by threes, e.g. 1024 * 768
    // gives 786,432; in the third case 100000 * 50000 is 5,000,000,000, above the 4,294,967,296 a
    // 32-bit count can hold.
    const struct {
        std::int32_t number;
        const char* name;
        std::int32_t width, height;
        std::uint8_t mode;
        std::uint32_t colours;
        std::u8string_view report;
    } cases[] = {
        {12, "T:\\photo.jpg", 1024, 768, 1, 123456,
         u8"[番号]　　12\r\n[名前]　　T:\\photo.jpg\r\n[サイズ]　1,024 * 768 ピクセル (786,432 画素)\r\n"
         u8"[モード]　カラー 16,777,216 色\r\n[実色数]　123,456 色\r\n"},
        // A pasted picture has no name.
        {3, "", 8, 8, 2, 256,
         u8"[番号]　　3\r\n[名前]　　\r\n[サイズ]　8 * 8 ピクセル (64 画素)\r\n[モード]　カラー 256 色\r\n"
         u8"[実色数]　256 色\r\n"},
        // The window number is not grouped; the pixel count goes past 32 bits.
        {1234, "a.bmp", 100000, 50000, 4, 16,
         u8"[番号]　　1234\r\n[名前]　　a.bmp\r\n[サイズ]　100,000 * 50,000 ピクセル (5,000,000,000 画素)\r\n"
         u8"[モード]　カラー 16 色\r\n[実色数]　16 色\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Report(c.number, c.name, c.width, c.height, c.mode, c.colours), Sjis(c.report));

    // Every mode by its name; any other value is unknown.
    const std::pair<std::uint8_t, std::u8string_view> modes[] = {
        {1, u8"カラー 16,777,216 色"}, {2, u8"カラー 256 色"}, {3, u8"白黒 256 階調"}, {4, u8"カラー 16 色"},
        {5, u8"白黒 16 階調"},         {6, u8"カラー 2 色"},   {7, u8"白黒 2 階調"},   {0, u8"未知"},
        {8, u8"未知"},                 {255, u8"未知"}};
    // Only the mode line is searched for, as label, name and CR LF together; the int cast makes a
    // failing mode print as a number, not as a character.
    for (const auto& [mode, name] : modes) {
        const std::string r = Report(1, "", 8, 8, mode, 1);
        EXPECT_NE(r.find(Sjis(u8"[モード]　") + Sjis(name) + "\r\n"), std::string::npos) << int(mode);
    }
}

struct FileCommands : AMainFormTest {
    void SetUp() override
    {
        AMainFormTest::SetUp();
        Show();
    }
    void TearDown() override
    {
        // Both hooks are static, so they are cleared here or a driver or injector set by one test
        // would reach the next.
        Vcl::SetFileDialogDriver(nullptr);
        TFormPainter::CommandFaultInjector = nullptr;
        AMainFormTest::TearDown();
    }
    void Trigger(TAction* action)
    {
        // Refreshes the actions' state from the open pictures first, so the trigger acts on the
        // state the current windows give.
        form->ActionList->UpdateActions();
        action->trigger();
    }
    // A copy of a fixture file on T:.
    AFileName Copied(const std::string& from)
    {
        const std::string name = std::filesystem::path(from).filename().string();
        // copy_file throws if the target already exists, so each fixture name can be copied only
        // once per test; the returned name is the T: form the program opens.
        std::filesystem::copy_file(from, Posix(name));
        return AFileName(("T:\\" + name).c_str());
    }
    // The number of distinct colours of the front picture, counted here on its own.
    size_t Colours(TFormPainter* p) const
    {
        PMemBitmap b = p->Picture->GetBitmap();
        std::unordered_set<std::uint32_t> colours;
        // Reads each pixel as a 32-bit word and masks off the top byte, so pixels differing only
        // there count once; the index runs over Width * Height words with no row padding,
        // multiplied in size_t.
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(b->Bits());
        for (size_t i = 0; i < size_t(b->Width()) * size_t(b->Height()); ++i)
            colours.insert(pixels[i] & 0xFFFFFF);
        return colours.size();
    }
    static std::string Grouped(size_t n)
    {
        // The real colour count is expected in this form in the report, so it must group the way
        // the program does, e.g. 123456 as 123,456.
        const AMString t = UInt64ToText(n, 3);
        return std::string(t.CStr(), t.Length());
    }
    // Runs the information command; the form's texts as shown, then closed with its button.
    struct AShown {
        std::string caption;
        std::string report;
        bool preview = false;
        // Taken while the form is open; the first test expects it above zero then, and zero again
        // once the form has closed.
        int waitCursors = 0;
        QSize size;
        int result = 0;
    };
    // Closed with the button, or with the key given, pressed in the memo.
    AShown Information(int key = 0)
    {
        AShown shown;
        // Everything is read inside the callback while the form is up; a nonzero key is pressed in
        // the memo instead of clicking Close, so tests can check that Enter and Escape close it
        // too. With GP_SCREENSHOT_DIR set, the form is also saved as a picture named by the front
        // window's number.
        WhenShown<TFormInfo>([&](TFormInfo& f) {
            shown.caption = f.windowTitle().toStdString();
            shown.report = f.Memo->toPlainText().toStdString();
            shown.preview = f.ImageView->Bitmap && f.ImageView->Zoom == dsAdjust;
            shown.waitCursors = TWaitCursor::Count();
            shown.size = f.size();
            if (const char* keep = std::getenv("GP_SCREENSHOT_DIR"); keep && *keep)
                f.grab().save(QString("%1/info-%2.png").arg(keep).arg(form->Painters[0]->WindowNumber));
            if (key)
                QTest::keyClick(f.Memo, Qt::Key(key));
            else
                f.ButtonClose->click();
            shown.result = f.ModalResult();
        });
        Trigger(form->ActionFileProperty);
        Pump();
        return shown;
    }
};

TEST_F(FileCommands, InformationOnAPhotographAndOnA256ColourPicture)
{
    const AFileName photo = Copied(fixture::Photo("cups.jpg"));
    const AFileName palette = Copied(fixture::BmpSuite("good") + "/pal8.bmp");
    ASSERT_TRUE(form->OpenPictureFile(photo));
    TFormPainter* p = form->Painters[0];
    Pump();
    // Beeps from opening are dropped so the check below covers only the information command.
    desktop.beeps.clear();
    AShown shown = Information();
    EXPECT_EQ(shown.caption, "情報");
    EXPECT_EQ(shown.size, QSize(600, 300));
    EXPECT_EQ(shown.report, "[番号]　　" + std::to_string(p->WindowNumber) +
                                "\n[名前]　　T:\\cups.jpg\n[サイズ]　2,560 * 1,600 ピクセル (4,096,000 画素)\n"
                                "[モード]　カラー 16,777,216 色\n[実色数]　" +
                                Grouped(Colours(p)) + " 色\n");
    EXPECT_TRUE(shown.preview);
    EXPECT_GT(shown.waitCursors, 0) << "the hourglass stays while the form is open";
    EXPECT_EQ(TWaitCursor::Count(), 0);
    EXPECT_TRUE(desktop.beeps.empty());
    EXPECT_EQ(QApplication::activeWindow(), p);
    EXPECT_EQ(ShownForm<TFormInfo>(), nullptr);

    ASSERT_TRUE(form->OpenPictureFile(palette));
    TFormPainter* q = form->Painters[0];
    Pump();
    // Mode 2 is the one the report names カラー 256 色, as the expected text below shows.
    ASSERT_EQ(q->Picture->colorMode, 2);
    shown = Information(Qt::Key_Return);
    EXPECT_EQ(shown.result, Vcl::mrCancel) << "Enter closes the form";
    EXPECT_EQ(shown.report, "[番号]　　" + std::to_string(q->WindowNumber) +
                                "\n[名前]　　T:\\pal8.bmp\n[サイズ]　127 * 64 ピクセル (8,128 画素)\n"
                                "[モード]　カラー 256 色\n[実色数]　" +
                                Grouped(Colours(q)) + " 色\n");
    // Each call triggers the command again on the same front picture.
    EXPECT_EQ(Information(Qt::Key_Escape).result, Vcl::mrCancel) << "so does Escape";
    EXPECT_EQ(Information().result, Vcl::mrCancel);
}

TEST_F(FileCommands, AFailedAnalysisShowsItsMessageAndNoForm)
{
    ASSERT_TRUE(form->OpenPictureFile(Picture("a.bmp")));
    TFormPainter* p = form->Painters[0];
    Pump();
    // The injector throws bad_alloc at the operation step, so the analysis fails before any form
    // is made; the expected box is the 画像解析 heading over message 32.
    TFormPainter::CommandFaultInjector = [](ACommandStep step) {
        if (step == ACommandStep::Operation)
            throw std::bad_alloc();
    };
    bool formShown = false;
    WhenShown<TFormInfo>([&](TFormInfo&) { formShown = true; });
    Trigger(form->ActionFileProperty);
    QCoreApplication::processEvents();
    EXPECT_FALSE(formShown);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].text, Sjis(u8"<画像解析>\n") + MessageText(32).CStr());
    EXPECT_EQ(QApplication::activeWindow(), p);
}

struct OpenCommand : FileCommands {
    // A filter of -1 keeps the dialog's current filter; otherwise it is a zero-based index into
    // nameFilters. The cast reaches accept through QDialog; the call stays virtual, so the file
    // dialog's own accept runs on the typed names.
    static void Choose(QFileDialog& d, const QString& names, int filter = -1)
    {
        if (filter >= 0)
            d.selectNameFilter(d.nameFilters()[filter]);
        d.findChild<QLineEdit*>("fileNameEdit")->setText(names);
        static_cast<QDialog&>(d).accept();
    }
};

TEST_F(OpenCommand, CancelChangesNothing)
{
    APreference* pref = APreference::Instance();
    pref->FilePath = AMString("T:\\");
    // The stored index counts from 1: 2 selects the dialog's second filter, the bitmap one
    // expected below.
    pref->FilterIndex = 2;
    ASSERT_TRUE(form->OpenPictureFile(Picture("a.bmp")));
    Pump();
    TFormPainter* front = form->Painters[0];
    desktop.beeps.clear();
    bool ran = false;
    Vcl::SetFileDialogDriver([&](QFileDialog& d) {
        ran = true;
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(d.selectedNameFilter(), "ビットマップ (*.bmp)");
        // UsePictureDialog is not set in this test, so no preview label is expected.
        EXPECT_EQ(d.findChild<QLabel*>("PicturePreview"), nullptr) << "the plain dialog";
        d.reject();
    });
    Trigger(form->ActionFileOpen);
    Pump();
    EXPECT_TRUE(ran);
    EXPECT_STREQ(pref->FilePath.CStr(), "T:\\");
    EXPECT_EQ(pref->FilterIndex, 2);
    EXPECT_TRUE(desktop.beeps.empty());
    EXPECT_EQ(form->Painters.size(), 1u);
    EXPECT_EQ(form->Painters[0], front);
}

TEST_F(OpenCommand, ChosenFilesOpenSortedTheFirstFolderIsKeptAndItBeepsOnce)
{
    Picture("pics/c.bmp");
    Picture("pics/a.bmp");
    Picture("pics/b.bmp");
    APreference* pref = APreference::Instance();
    pref->FilePath = AMString("T:\\pics");
    pref->FilterIndex = 1;
    pref->UsePictureDialog = true;
    Vcl::SetFileDialogDriver([&](QFileDialog& d) {
        EXPECT_NE(d.findChild<QLabel*>("PicturePreview"), nullptr) << "the dialog with a preview";
        EXPECT_EQ(d.selectedNameFilter(), "JPEG イメージファイル (*.jpg, *.jpeg)");
        // Filter 2 counts from zero, so the third filter is chosen and FilterIndex is expected as
        // 3. The names are given as c, a, b; the command opens them sorted, each new window at the
        // front.
        Choose(d, "\"c.bmp\" \"a.bmp\" \"b.bmp\"", 2);
    });
    Trigger(form->ActionFileOpen);
    Pump();
    // Opened a, b, c in turn: c is at the front.
    ASSERT_EQ(Labels().size(), 3u);
    EXPECT_STREQ(form->Painters[0]->Manager->FileName.CStr(), "T:\\pics\\c.bmp");
    EXPECT_STREQ(form->Painters[2]->Manager->FileName.CStr(), "T:\\pics\\a.bmp");
    EXPECT_STREQ(pref->FilePath.CStr(), "T:\\pics");
    EXPECT_EQ(pref->FilterIndex, 3);
    EXPECT_EQ(desktop.beeps.size(), 1u);
    EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(OpenCommand, ItBeepsAlsoWhenNothingOpens)
{
    Damaged("x.bmp");
    Damaged("y.bmp");
    Damaged("z.bmp");
    // Three damaged files give the five boxes checked below; the answers are taken in order, one
    // per box.
    desktop.answers = {IDOK, IDNO, IDOK, IDNO, IDOK}; // each load's message, then go on
    Vcl::SetFileDialogDriver([&](QFileDialog& d) { Choose(d, "\"z.bmp\" \"x.bmp\" \"y.bmp\"", 1); });
    APreference::Instance()->FilePath = AMString("T:\\");
    Trigger(form->ActionFileOpen);
    Pump();
    EXPECT_TRUE(form->Painters.empty());
    ASSERT_EQ(desktop.boxes.size(), 5u);
    // The names in sorted order: x first.
    EXPECT_NE(desktop.boxes[0].text.find("x.bmp"), std::string::npos);
    EXPECT_NE(desktop.boxes[4].text.find("z.bmp"), std::string::npos);
    EXPECT_EQ(desktop.beeps.size(), 1u);
    // Filter 1, the second in the list, is stored as 2 even though no file opened.
    EXPECT_EQ(APreference::Instance()->FilterIndex, 2);
}

} // namespace
