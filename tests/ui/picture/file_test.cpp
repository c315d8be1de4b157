// Loading into the picture window: what a loaded picture gives the window, and every load failure with
// its message.
#include "file_fixture.h"
#include "support/child_process.h"
#include "support/test_data.h"

#include <QCoreApplication>

#include <sys/stat.h>

namespace {

// Builds the expected warning text: a title line and a fixed sentence, then the file name appended
// without conversion, then the reason, each part on its own line with the Japanese parts passed
// through Sjis.
std::string LoadMessage(const std::string& name, std::u8string_view reason)
{
    return Sjis(u8"<読み込み>\n画像の読み込みに失敗しました。\n") + name + "\n" + Sjis(reason);
}

// Every load failure shows one of these two reasons: the file could not be reached, or its
// contents could not be read as a picture.
const std::u8string_view kNoAccess = u8"画像データにアクセスできません。";
const std::u8string_view kNoStructure =
    u8"画像データの構造を認識できません。\nまた、8 * 8 ピクセルより小さい画像を扱うこともできません。";

using Load = AFileTest;

TEST_F(Load, ALoadedPictureStartsAFreshUnmodifiedHistory)
{
    // A 20 by 10 source gives the status bar's size panel "20 * 10".
    const PMemBitmap source = Bitmap(20, 10);
    Write("a.bmp", source);
    fs::rename(Path("a.bmp"), Path("a.BMP")); // the extension test ignores case
    TFormPainter* w = NewWindow();
    // Whatever the window held before goes.
    w->Picture = State(8, 8);
    // The window is given history, a trimmed flag and a 400% zoom first, so the assertions show
    // that a successful load resets each of them.
    w->UndoList.push_back(State(8, 8));
    w->RedoList.push_back(State(8, 8));
    w->HistoryTrimmed = true;
    w->FramePainter->SetPictureZoom(w->Picture->GetBitmap(), dsS0400, false);
    // Clearing the recorded messages lets CaptionMessages count only the ones this load sends.
    host->messages.clear();

    ASSERT_TRUE(w->OpenFile(Name("a.BMP")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(SamePixels(w->Picture->GetBitmap(), source));
    EXPECT_EQ(w->Picture->colorMode, 1);
    EXPECT_TRUE(w->UndoList.empty());
    EXPECT_TRUE(w->RedoList.empty());
    EXPECT_FALSE(w->IsModified());
    EXPECT_EQ(w->FramePainter->Zoom, dsS0100);
    EXPECT_EQ(w->FramePainter->Bitmap, w->Picture->GetBitmap());
    EXPECT_EQ(std::string(w->Manager->FileName.CStr()), std::string(Name("a.BMP").CStr()));
    EXPECT_EQ(w->windowTitle().toStdString(), std::to_string(w->WindowNumber) + ". " + Name("a.BMP").CStr());
    EXPECT_EQ(w->StatusBar->PanelText(0), "");
    EXPECT_EQ(w->StatusBar->PanelText(2), "20 * 10");

    // The main window hears of the new label once the command has returned.
    EXPECT_EQ(CaptionMessages(), 0);
    // The caption message arrives only after the event loop runs, so it is not delivered while
    // OpenFile is still running.
    QCoreApplication::processEvents();
    ASSERT_EQ(CaptionMessages(), 1);
    EXPECT_EQ(host->messages.back().wParam, static_cast<WPARAM>(w->WindowNumber));
    EXPECT_EQ(host->messages.back().lParam, reinterpret_cast<LPARAM>(w));
}

TEST_F(Load, ColourModesComeFromTheFile)
{
    PMemBitmap grey = Bitmap(9, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x) {
            auto* p = static_cast<std::uint8_t*>(grey->ScanLine(y)) + 4 * x;
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x * 20);
        }
    // The third argument writes the bitmap as greyscale, which the load reports as colour mode 3
    // with the grey label in status panel 1.
    Write("grey.bmp", grey, 3);
    TFormPainter* w = NewWindow();
    ASSERT_TRUE(w->OpenFile(Name("grey.bmp")));
    EXPECT_EQ(w->Picture->colorMode, 3);
    EXPECT_EQ(w->StatusBar->PanelText(1), u"白黒 256 階調"_qs);

    // A JPEG gives mode 3 when it is grey and mode 1 when it is in colour, like the BMP files.
    ASSERT_TRUE(w->OpenFile(AFileName("P:\\grey.jpg")));
    EXPECT_EQ(w->Picture->colorMode, 3);
    ASSERT_TRUE(w->OpenFile(AFileName("P:\\boats.jpg")));
    EXPECT_EQ(w->Picture->colorMode, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Load, FailuresNameTheFileAndLeaveTheWindowEmpty)
{
    // The file is a valid BMP, but at 7 pixels wide it is under the 8 * 8 minimum, so it fails
    // with the structure reason, not the access one.
    Write("small.bmp", Bitmap(7, 100));
    WriteText(Path("picture.png"), "not looked at");
    WriteText(Path("text.jpg"), "plain text, not a JPEG stream");
    // A folder named like a BMP cannot be opened as a file, so it gets the access reason, as a
    // missing file does.
    fs::create_directory(Path("folder.bmp"));
    fs::copy_file(fixture::BmpSuite("bad") + "/shortfile.bmp", Path("damaged.bmp"));

    const struct {
        std::string file;
        std::u8string_view reason;
    } cases[] = {
        {"missing.bmp", kNoAccess}, {"folder.bmp", kNoAccess},     {"small.bmp", kNoStructure},
        {"picture.png", kNoStructure}, {"text.jpg", kNoStructure}, {"damaged.bmp", kNoStructure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case gets a new window and cleared records, so the checks see only this one failed
        // load.
        TFormPainter* w = NewWindow();
        boxes.clear();
        host->messages.clear();
        EXPECT_FALSE(w->OpenFile(Name(c.file)));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, LoadMessage(Name(c.file).CStr(), c.reason));
        EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONWARNING);
        EXPECT_EQ(boxes[0].owner, w->Handle());
        EXPECT_FALSE(w->Picture);
        EXPECT_TRUE(w->Manager->FileName.Empty());
        // After a failure the title keeps the window number and its ". " with no file name after
        // it.
        EXPECT_EQ(w->windowTitle().toStdString(), std::to_string(w->WindowNumber) + ". ");
        EXPECT_EQ(w->StatusBar->PanelText(2), "");
        // Running the event loop shows that a failed load sends no caption message, not just a
        // later one.
        QCoreApplication::processEvents();
        EXPECT_EQ(CaptionMessages(), 0);
    }
}

TEST_F(Load, AFailureKeepsThePictureTheWindowHeld)
{
    Write("good.bmp", Bitmap(10, 10));
    TFormPainter* w = NewWindow();
    ASSERT_TRUE(w->OpenFile(Name("good.bmp")));
    // The picture is kept so the test can check that the same object is still held after the
    // failed load.
    const PImageBuffer before = w->Picture;
    EXPECT_FALSE(w->OpenFile(Name("gone.bmp")));
    EXPECT_EQ(w->Picture, before);
    EXPECT_EQ(w->FramePainter->Bitmap, before->GetBitmap());
    EXPECT_EQ(std::string(w->Manager->FileName.CStr()), std::string(Name("good.bmp").CStr()));
}

// Failures outside the file are shown as every command shows them: here the swap file of the new
// state cannot be made (a temporary folder that anybody may change, without the sticky bit, is refused).
TEST_F(Load, AFailureOfTheMemoryManagementShowsTheMessageEveryCommandShows)
{
    Write("a.bmp", Bitmap(8, 8));
    TFormPainter* w = NewWindow();
    // An unset TMPDIR is saved as empty and, below, unset again instead of being set to an empty
    // string.
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    fs::create_directory(Path("open"));
    // perms::all makes the folder writable by anyone with no sticky bit.
    fs::permissions(Path("open"), fs::perms::all);
    setenv("TMPDIR", Path("open").c_str(), 1);
    // Mode 1 makes each new state get a swap file, so the load needs the temporary folder.
    TMemoryMode = 1;
    EXPECT_FALSE(w->OpenFile(Name("a.bmp")));
    // The mode and TMPDIR are restored before any ASSERT, so a failing check cannot leave them
    // changed for later tests.
    TMemoryMode = 0;
    if (tmp.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", tmp.c_str(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Sjis(u8"<読み込み>\n独自メモリー管理に問題が生じました。そのため処理を行えませんでした。"));
    // Memory-management failures use the error icon, where file failures use the warning icon.
    EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_FALSE(w->Picture);
}

// A file the user may not read. Root reads every file, so the child process gives up that power first.
TEST_F(Load, AFileWithoutReadPermissionCannotBeReached)
{
    Write("locked.bmp", Bitmap(8, 8));
    ::chmod(Path("locked.bmp").c_str(), 0200);
    TFormPainter* w = NewWindow();
    const std::string expected = LoadMessage(Name("locked.bmp").CStr(), kNoAccess);
    const int result = RunInChild([&] {
        if (!HonourFilePermissions())
            return 2;
        // In the child process one combined condition becomes the exit code: 0 passes, 1 fails,
        // and 2 means the child could not give up root.
        if (w->OpenFile(Name("locked.bmp")) || w->Picture || boxes.size() != 1 || boxes[0].text != expected)
            return 1;
        return 0;
    });
    if (result == 2)
        GTEST_SKIP() << "the child process could not give up root's power over file permissions";
    EXPECT_EQ(result, 0);
}

} // namespace
