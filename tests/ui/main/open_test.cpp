#include "mainform_fixture.h"

#include "lib/Messagebox.h"
#include "platform/vcl/qt/input.h"
#include "platform/win32/module.h"

#include <filesystem>

namespace {

using Opening = AMainFormTest;

const std::string kStop = Sjis(u8"<読み込み>\nここで処理を取りやめますか?");

TEST_F(Opening, CommandLineFilesOpenSortedAndBeepOnce)
{
    Picture("b.bmp");
    Picture("a.bmp");
    Picture("c.bmp");
    SetCommandLine({Posix("c.bmp"), Posix("b2.bmp"), Posix("b.bmp"), Posix("a.bmp")}); // b2.bmp is missing
    desktop.answers = {IDOK, IDNO}; // the missing file's message, then go on
    const int first = TFormPainter::NextWindowNumber;
    Show();
    // a, b, b2, c: each new window enters at the front.
    EXPECT_EQ(Numbers(), (std::vector<int>{first + 2, first + 1, first}));
    EXPECT_EQ(Labels(), (std::vector<std::string>{Label(first + 2, "T:\\c.bmp"), Label(first + 1, "T:\\b.bmp"),
                                                  Label(first, "T:\\a.bmp")}));
    ExpectInStep();
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[0], Sjis(u8"画像を開けませんでした。\nT:\\b2.bmp\nファイルは存在しないか、"
                                  u8"アクセスできない状態にあります。"));
    EXPECT_EQ(desktop.boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(BoxTexts()[1], kStop);
    EXPECT_EQ(desktop.beeps, std::vector<UINT>{MB_ICONASTERISK});
}

TEST_F(Opening, CommandLineWhereNothingOpensDoesNotBeep)
{
    SetCommandLine({Posix("gone.jpg")});
    Show();
    EXPECT_TRUE(form->Painters.empty());
    EXPECT_EQ(BoxTexts().size(), 1u) << "the only name failed: no question";
    EXPECT_TRUE(desktop.beeps.empty());
}

// A name without a drive-letter form in Shift-JIS never reaches the program's command line: it is
// reported as a picture that could not be opened, shown as far as it can be, before the others open; Yes
// to the stop question after it opens nothing more.
TEST_F(Opening, CommandLineNamesWithoutAShiftJisFormAreReported)
{
    Picture("a.bmp");
    const std::string korean = Posix("\xea\xb0\x80.bmp"); // a Hangul syllable: no Shift-JIS form
    const std::string latin1 = Posix("caf\xe9.bmp");        // not UTF-8
    SetCommandLine({korean, Posix("a.bmp"), latin1});
    desktop.answers = {IDOK, IDNO, IDOK, IDNO};
    Show();
    ASSERT_EQ(BoxTexts().size(), 4u);
    EXPECT_EQ(BoxTexts()[0], Sjis(u8"画像を開けませんでした。\n") + root + "/?.bmp");
    EXPECT_EQ(desktop.boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(BoxTexts()[1], kStop);
    EXPECT_EQ(BoxTexts()[2], Sjis(u8"画像を開けませんでした。\n") + root + "/caf?.bmp");
    EXPECT_EQ(BoxTexts()[3], kStop);
    EXPECT_EQ(form->Painters.size(), 1u);
    EXPECT_EQ(desktop.beeps, std::vector<UINT>{MB_ICONASTERISK});

    delete form.data();
    Pump();
    form = new TFormQuorvane(nullptr);
    SetCommandLine({korean, Posix("a.bmp")});
    desktop.boxes.clear();
    desktop.beeps.clear();
    desktop.answers = {IDOK, IDYES};
    Show();
    EXPECT_EQ(BoxTexts().size(), 2u);
    EXPECT_TRUE(form->Painters.empty()) << "stopped before a.bmp";
    EXPECT_TRUE(desktop.beeps.empty());
}

TEST_F(Opening, ListStopsOnYesAndAsksNothingAfterTheLast)
{
    const AFileNames names = [&] {
        AFileNames n;
        n.push_back(Picture("a.bmp"));
        n.push_back(AFileName("T:\\b.bmp")); // missing
        n.push_back(Picture("c.bmp"));
        n.push_back(AFileName("T:\\d.bmp")); // missing, the last
        return n;
    }();
    desktop.answers = {IDOK, IDYES}; // b's message, then stop
    EXPECT_TRUE(form->OpenPictureFiles(names));
    EXPECT_EQ(form->Painters.size(), 1u) << "c is left untried";
    desktop.boxes.clear();
    desktop.answers = {IDOK, IDNO};
    EXPECT_TRUE(form->OpenPictureFiles(names));
    EXPECT_EQ(BoxTexts().size(), 3u); // b's message, the question, d's message and no question after it
    EXPECT_EQ(BoxTexts()[1], kStop);
    EXPECT_FALSE(form->OpenPictureFiles(AFileNames()));
}

TEST_F(Opening, NamesAreResolvedAgainstTheProgramsFolderAndChecked)
{
    namespace fs = std::filesystem;
    Picture("prog/a.bmp");
    Picture("a.bmp");
    Picture("x/PIC.BMP");
    std::ofstream(Posix("x/pic.gif")) << "GIF89a";
    fs::create_directories(Posix("folder.bmp"));
    // Message boxes take their caption from the program's version block once: before the program seems to
    // live in T:\prog, where it has none.
    ShowMessageBox(0, AMString("caption"), 3);
    desktop.boxes.clear();
    w32::OverrideModuleFileName("T:\\prog\\glimmerpress");
    APreference::Instance()->AllowMultiOpen = true;
    const std::string missing = Sjis(u8"\nファイルは存在しないか、アクセスできない状態にあります。");
    const std::string unknown = Sjis(u8"\n画像形式を認識できませんでした。");
    const struct {
        const char* name;
        bool opened;
        std::string message; // "" for none
        const char* file;    // the window's file name
    } cases[] = {
        {"a.bmp", true, "", "T:\\prog\\a.bmp"},
        {"..\\a.bmp", true, "", "T:\\a.bmp"},
        {"\\a.bmp", true, "", "T:\\prog\\\\a.bmp"}, // joined as any name without a drive
        {"T:", false, "T:" + missing, ""},
        {"T:\\folder.bmp", false, "T:\\folder.bmp" + missing, ""},
        {"T:\\x\\PIC.BMP", true, "", "T:\\x\\PIC.BMP"},
        {"T:\\x\\pic.gif", false, "T:\\x\\pic.gif" + unknown, ""},
    };
    const std::string head = Sjis(u8"画像を開けませんでした。\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.boxes.clear();
        const size_t before = form->Painters.size();
        EXPECT_EQ(form->OpenPictureFile(AFileName(c.name)), c.opened);
        if (c.opened) {
            ASSERT_EQ(form->Painters.size(), before + 1);
            EXPECT_STREQ(form->Painters[0]->Manager->FileName.CStr(), c.file);
            EXPECT_TRUE(desktop.boxes.empty());
        } else {
            EXPECT_EQ(form->Painters.size(), before);
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{head + c.message});
        }
        ExpectInStep();
    }
    w32::OverrideModuleFileName(nullptr);
}

TEST_F(Opening, AFileThatDoesNotLoadLeavesNoWindowBehind)
{
    form->OpenPictureFile(Picture("good.bmp"));
    EXPECT_FALSE(form->OpenPictureFile(Damaged("bad.bmp")));
    Pump();
    EXPECT_EQ(form->Painters.size(), 1u);
    ExpectInStep();
    EXPECT_EQ(desktop.boxes.size(), 1u) << "the picture window's own message";
}

TEST_F(Opening, TheSameFileTwice)
{
    namespace fs = std::filesystem;
    const AFileName a = Picture("a.bmp");
    Picture("A.BMP"); // another file on this file system
    fs::create_symlink(Posix("a.bmp"), Posix("link.bmp"));
    ASSERT_TRUE(form->OpenPictureFile(a));
    TFormPainter* shown = form->Painters[0];
    ASSERT_TRUE(form->OpenPictureFile(Picture("b.bmp")));

    // Off: the window that shows the file comes forward, and opening counts as done.
    for (const char* same : {"T:\\a.bmp", "t:\\a.bmp", "T:\\.\\a.bmp", "T:\\link.bmp"}) {
        SCOPED_TRACE(same);
        EXPECT_TRUE(form->OpenPictureFile(AFileName(same)));
        EXPECT_EQ(form->Painters.size(), 2u);
    }
    EXPECT_TRUE(form->OpenPictureFile(AFileName("T:\\A.BMP"))) << "a name that differs in case is another file";
    EXPECT_EQ(form->Painters.size(), 3u);

    // On: a second window, in front.
    APreference::Instance()->AllowMultiOpen = true;
    EXPECT_TRUE(form->OpenPictureFile(a));
    ASSERT_EQ(form->Painters.size(), 4u);
    EXPECT_NE(form->Painters[0], shown);
    EXPECT_STREQ(form->Painters[0]->Manager->FileName.CStr(), "T:\\a.bmp");
    EXPECT_TRUE(desktop.boxes.empty());
    ExpectInStep();
}

TEST_F(Opening, DroppedPicturesOpenSortedAndBeep)
{
    namespace fs = std::filesystem;
    Show();
    Picture("b.bmp");
    Picture("A.bmp");
    fs::create_directories(Posix("dir.bmp"));
    std::ofstream(Posix("c.gif")) << "GIF89a";
    const int first = TFormPainter::NextWindowNumber;
    DeliverDroppedFiles(form->Handle(), {Posix("b.bmp"), Posix("dir.bmp"), Posix("c.gif"), Posix("A.bmp")});
    EXPECT_EQ(Labels(), (std::vector<std::string>{Label(first + 1, "T:\\b.bmp"), Label(first, "T:\\A.bmp")}));
    EXPECT_TRUE(desktop.boxes.empty()) << "what is no picture is passed over silently";
    EXPECT_EQ(desktop.beeps.size(), 1u);

    // A drop on a picture window opens the same way; a drop of nothing to open still beeps.
    Picture("d.jpg");
    DeliverDroppedFiles(form->Painters[0]->Handle(), {Posix("d.jpg")});
    EXPECT_EQ(form->Painters.size(), 3u);
    DeliverDroppedFiles(form->Handle(), {Posix("c.gif")});
    EXPECT_EQ(form->Painters.size(), 3u);
    EXPECT_EQ(desktop.beeps.size(), 3u);
}

} // namespace
