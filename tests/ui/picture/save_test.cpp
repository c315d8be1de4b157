// Saving from the picture window: round trips through its own save and load, the JPEG quality, the
// notes on changed colour modes, and failures that must lose nothing.
#include "file_fixture.h"
#include "support/access_lists.h"
#include "support/child_process.h"
#include "support/other_user.h"

#include "picture/Extractgraphics.h"
#include "platform/win32/filereplacement.h"
#include "ui/picture/JpegQualityDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cmath>
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Save = AFileTest;

// Confirms the next JPEG quality dialog at a track-bar position.
void ConfirmQuality(int position, QString* label = nullptr)
{
    WhenShown<TDialogJpegQuality>([position, label](TDialogJpegQuality* d) {
        if (label)
            *label = d->LabelName->text();
        d->TrackBarQuality->setValue(position);
        d->ButtonOk->click();
    });
}

// Peak signal-to-noise ratio of b against a over the three colour bytes, in dB.
double Psnr(const PMemBitmap& a, const PMemBitmap& b)
{
    double sum = 0;
    const std::size_t n = a->ByteSize();
    for (std::size_t i = 0; i < n; ++i)
        if (i % 4 != 3) {
            const double d = double(a->Bits()[i]) - double(b->Bits()[i]);
            sum += d * d;
        }
    const double mse = sum / double(n / 4 * 3);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(Save, BitmapRoundTripsKeepEveryColourMode)
{
    const struct {
        std::uint8_t mode;
        std::vector<std::uint32_t> colours;
    } cases[] = {
        {1, {0x102030, 0x405060, 0xFFFFFF, 0x000001, 0x7F8081}},
        {2, {0x102030, 0x405060, 0xFFEEDD}},
        {3, {0x000000, 0x101010, 0x808080, 0xFEFEFE}},
        {4, {0x102030, 0x0000FF, 0x00FF00, 0xFF0000, 0x777777}},
        {5, {0x000000, 0x333333, 0x999999}},
        {6, {0x102030, 0xFFFFFF}},
        {7, {0x000000, 0xFFFFFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        const std::string file = "mode" + std::to_string(c.mode) + ".bmp";
        const PMemBitmap picture = Patterned(13, 9, c.colours);
        TFormPainter* w = NewWindow();
        Hold(w, picture, c.mode, Name(file));
        ASSERT_TRUE(w->IsModified());
        ASSERT_TRUE(w->SaveFile(Name(file)));
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(w->Picture->colorMode, c.mode);
        EXPECT_FALSE(w->IsModified());
        EXPECT_FALSE(w->CanUndo());

        TFormPainter* back = NewWindow();
        ASSERT_TRUE(back->OpenFile(Name(file)));
        EXPECT_EQ(back->Picture->colorMode, c.mode);
        EXPECT_TRUE(SamePixels(back->Picture->GetBitmap(), picture));
    }
    EXPECT_EQ(Entries().size(), std::size(cases)); // no temporary left over
}

TEST_F(Save, JpegOfAPhotographAtThreeQualities)
{
    TFormPainter* w = NewWindow();
    ASSERT_TRUE(w->OpenFile(AFileName("P:\\boats.jpg")));
    // A part of it keeps the test quick.
    const PMemBitmap part = CreateMemBitmap();
    ExtractGraphics(w->Picture->GetBitmap(), part, 600, 400, 480, 320);
    Hold(w, part, 1, AFileName());
    // Each quality lies in its own band of error: the quality asked for is the one written.
    const struct {
        int position, quality;
        double minPsnr, maxPsnr;
    } cases[] = {{0, 1, 20, 30}, {5, 50, 35, 45}, {10, 100, 48, 99}};
    std::size_t lastSize = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        const std::string file = "q" + std::to_string(c.quality) + ".jpg";
        ConfirmQuality(c.position);
        ASSERT_TRUE(w->SaveFile(Name(file)));
        TFormPainter* back = NewWindow();
        ASSERT_TRUE(back->OpenFile(Name(file)));
        EXPECT_EQ(back->Picture->colorMode, 1);
        const double psnr = Psnr(part, back->Picture->GetBitmap());
        EXPECT_GT(psnr, c.minPsnr);
        EXPECT_LT(psnr, c.maxPsnr);
        EXPECT_GT(Content(file).size(), lastSize);
        lastSize = Content(file).size();
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Save, JpegChangesThePalettedModesAndSaysSo)
{
    const struct {
        std::uint8_t mode;
        std::vector<std::uint32_t> colours;
        std::uint8_t written;
        std::u8string_view note; // empty: no note
    } cases[] = {
        {2, {0x102030, 0x405060, 0xFFEEDD}, 1, u8"画像はカラー 256 色ですが、カラー 16777216 色画像として保存されました。"},
        {7, {0x000000, 0xFFFFFF}, 3, u8"画像は白黒 2 階調ですが、白黒 256 階調画像として保存されました。"},
        {3, {0x000000, 0x808080}, 3, u8""},
        {4, {0x102030, 0x0000FF}, 1, u8""},
        {5, {0x000000, 0x999999}, 3, u8""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        TFormPainter* w = NewWindow();
        Hold(w, Patterned(16, 16, c.colours), c.mode, Name("b.jpg"));
        boxes.clear();
        ConfirmQuality(10);
        ASSERT_TRUE(w->SaveFile(Name("b.jpg")));
        EXPECT_EQ(w->Picture->colorMode, c.written);
        if (c.note.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, Sjis(c.note)); // information, without a title
            EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONINFORMATION);
        }
        if (c.written == 1) {
            EXPECT_EQ(w->StatusBar->PanelText(1), u"カラー 16,777,216 色"_qs);
        }
    }

    // As a bitmap the 256 colours stay, without a word.
    TFormPainter* w = NewWindow();
    Hold(w, Patterned(16, 16, {0x102030, 0x405060}), 2, Name("b.bmp"));
    boxes.clear();
    ASSERT_TRUE(w->SaveFile(Name("b.bmp")));
    EXPECT_EQ(w->Picture->colorMode, 2);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Save, TheQualityDialogNamesTheWindowAndItsCancelWritesNothing)
{
    TFormPainter* w = NewWindow();
    w->WindowNumber = 1234;
    Hold(w, Bitmap(10, 10), 1, Name("a.bmp"));
    QString label;
    ConfirmQuality(10, &label);
    ASSERT_TRUE(w->SaveFile(Name("c.jpeg")));
    EXPECT_EQ(label.toStdString(), std::string("1,234. ") + Name("c.jpeg").CStr());

    w->UndoList.push_back(State(8, 8));
    WhenShown<TDialogJpegQuality>([](TDialogJpegQuality* d) { d->ButtonCancel->click(); });
    EXPECT_FALSE(w->SaveFile(Name("d.jpg")));
    EXPECT_FALSE(fs::exists(Path("d.jpg")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(w->IsModified());
    EXPECT_EQ(w->windowTitle().toStdString(), "1234. " + std::string(Name("a.bmp").CStr()));
}

// A failed save shows the message naming the file and leaves the old file, no temporary, the picture,
// its history and its name as they were.
struct ASaveFailure : AFileTest {
    void Check(TFormPainter* w, const std::string& file, std::u8string_view reason, const std::string& old)
    {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Sjis(u8"<保存>\n画像の保存に失敗しました。\n") + Name(file).CStr() + "\n" + Sjis(reason));
        EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONWARNING);
        EXPECT_TRUE(w->IsModified());
        EXPECT_EQ(w->UndoList.size(), 1u);
        EXPECT_EQ(std::string(w->Manager->FileName.CStr()), std::string(Name("old.bmp").CStr()));
        if (!old.empty()) {
            EXPECT_EQ(Content(file), old);
        }
    }
};

// The box's last lines: that the file could not be written and, where it is known, why.
const std::u8string_view kReadOnly = u8"ファイルに書き出せませんでした。\nファイルは読み取り専用です。";
const std::u8string_view kNotAFile =
    u8"ファイルに書き出せませんでした。\nその名前はフォルダーなど、ファイルでないものが使っています。";
const std::u8string_view kNoFolder = u8"ファイルに書き出せませんでした。\nフォルダーが見つかりません。";
const std::u8string_view kNoPermission = u8"ファイルに書き出せませんでした。\n書き込む権限がありません。";
const std::u8string_view kNoSpace = u8"ファイルに書き出せませんでした。\nディスクの空き容量が足りません。";
const std::u8string_view kForeignLink =
    u8"ファイルに書き出せませんでした。\n共有のフォルダーにほかの利用者が置いたシンボリック リンクは通りません。";
const std::u8string_view kAccessList =
    u8"ファイルに書き出せませんでした。\nファイルのアクセス制御リスト (ACL) を新しいファイルに引き継げませんでした。";
const std::u8string_view kLinkLoop = u8"ファイルに書き出せませんでした。\nパスのシンボリック リンクが循環しています。";
const std::u8string_view kUnknownFormat = u8"画像形式を認識できませんでした。";

TEST_F(ASaveFailure, NamesAndPicturesTheWritersRefuse)
{
    WriteText(Path("readonly.bmp"), "old");
    ::chmod(Path("readonly.bmp").c_str(), 0444);
    fs::create_directory(Path("folder.bmp"));
    WriteText(Path("kept.bmp"), "old");
    fs::create_symlink("loop", Path("loop"));
    fs::create_symlink("loop.bmp", Path("loop.bmp"));
    const struct {
        std::string file;
        std::uint8_t mode;
        std::u8string_view reason;
        std::string old;
    } cases[] = {
        {"readonly.bmp", 1, kReadOnly, "old"},          // a read-only target
        {"folder.bmp", 1, kNotAFile, ""},               // a folder in the target's place
        {"no\\such\\x.bmp", 1, kNoFolder, ""},        // a missing folder
        {"loop\\x.bmp", 1, kLinkLoop, ""},            // a link to itself on the way
        {"loop.bmp", 1, kLinkLoop, ""},                 // a link to itself at the name
        {"picture.png", 1, kUnknownFormat, ""},         // not a picture file name
        {"kept.bmp", 4, kUnknownFormat, "old"},         // 17 colours for a 16-colour bitmap
    };
    const std::vector<std::string> before = Entries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TFormPainter* w = NewWindow();
        std::vector<std::uint32_t> colours;
        for (std::uint32_t i = 0; i < 17; ++i)
            colours.push_back(i * 0x0F0E0D);
        Hold(w, Patterned(17, 8, colours), c.mode, Name("old.bmp"));
        boxes.clear();
        EXPECT_FALSE(w->SaveFile(Name(c.file)));
        Check(w, c.file, c.reason, c.old);
    }
    EXPECT_EQ(Entries(), before);
}

// A read-only folder. Root writes into any folder, so the child process gives up that power first.
TEST_F(ASaveFailure, IntoAReadOnlyFolder)
{
    fs::create_directory(Path("locked"));
    WriteText(Path("locked/old.bmp"), "old");
    ::chmod(Path("locked").c_str(), 0555);
    TFormPainter* w = NewWindow();
    Hold(w, Bitmap(8, 8), 1, Name("old.bmp"));
    const int result = RunInChild([&] {
        if (!HonourFilePermissions())
            return 2;
        for (const char* file : {"locked\\old.bmp", "locked\\new.bmp"}) {
            boxes.clear();
            if (w->SaveFile(Name(file)))
                return 1;
            Check(w, file, kNoPermission, "");
        }
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    ::chmod(Path("locked").c_str(), 0755);
    if (result == 2)
        GTEST_SKIP() << "the child process could not give up root's power over file permissions";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Content("locked/old.bmp"), "old");
    EXPECT_EQ(fs::directory_iterator(Path("locked"))->path().filename(), "old.bmp");
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("locked")), fs::directory_iterator()), 1);
}

// A full disk: a child process whose files may not grow beyond a few kilobytes.
TEST_F(ASaveFailure, OnAFullDisk)
{
    WriteText(Path("old.bmp"), "old");
    TFormPainter* w = NewWindow();
    Hold(w, Bitmap(100, 100), 1, Name("old.bmp"));
    const int result = RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        if (w->SaveFile(Name("old.bmp")))
            return 1;
        Check(w, "old.bmp", kNoSpace, "old");
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    ASSERT_NE(result, 2) << "no file-size limit";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Content("old.bmp"), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.bmp"});
}

// The new file could not be given the access list of the file it replaces: the box says so, and the old
// file stays with its list.
TEST_F(ASaveFailure, WhenTheAccessListCannotBeKept)
{
    WriteText(Path("old.bmp"), "old");
    ::chmod(Path("old.bmp").c_str(), 0644);
    if (!acls::Give(Path("old.bmp"), acls::ShutOut(kUserC)))
        GTEST_SKIP() << "the file system keeps no access lists";
    const std::string list = acls::Of(Path("old.bmp"));
    TFormPainter* w = NewWindow();
    Hold(w, Bitmap(8, 8), 1, Name("old.bmp"));
    boxes.clear();
    w32::AFileReplacement::FailAccessListsWith(ENOSPC);
    EXPECT_FALSE(w->SaveFile(Name("old.bmp")));
    w32::AFileReplacement::FailAccessListsWith(0);
    Check(w, "old.bmp", kAccessList, "old");
    EXPECT_EQ(acls::Of(Path("old.bmp")), list);
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.bmp"});
}

// Another program puts its file at the name during the save and it cannot go back (the rename back fails):
// the box says that the name holds the saved file and names where the other file is kept.
std::string otherFile, savedFile;

TEST_F(ASaveFailure, WhenAnotherProgramsFileCannotGoBack)
{
    WriteText(Path("old.bmp"), "old");
    ::chmod(Path("old.bmp").c_str(), 0600); // the other file, 0644, may not take the place of this one
    WriteText(Path("other"), "theirs");
    ::chmod(Path("other").c_str(), 0644);
    otherFile = Path("other"), savedFile = Path("old.bmp");
    TFormPainter* w = NewWindow();
    Hold(w, Bitmap(8, 8), 1, Name("old.bmp"));
    boxes.clear();
    w32::AFileReplacement::RunAtEachStep([](w32::AFileReplacement::AStep step) {
        if (step == w32::AFileReplacement::AStep::Named)
            ::rename(otherFile.c_str(), savedFile.c_str());
    });
    w32::AFileReplacement::RunAtEachCall(
        [](w32::AFileReplacement::ACall call) { return call == w32::AFileReplacement::ACall::putBack ? EIO : 0; });
    EXPECT_FALSE(w->SaveFile(Name("old.bmp")));
    w32::AFileReplacement::RunAtEachCall(nullptr);
    w32::AFileReplacement::RunAtEachStep(nullptr);
    std::string kept;
    for (const std::string& name : Entries())
        if (name != "old.bmp")
            kept = name;
    ASSERT_EQ(Content(kept), "theirs");
    Check(w, "old.bmp",
          u8"ファイルに書き出せませんでした。\n保存の間にほかのプログラムがその名前に置いたファイルを元に戻せませんでした。"
          u8"その名前には保存したファイルがあり、持ち主だけが読み書きできます。ほかのプログラムのファイルは同じフォルダーの「" +
              std::u8string(kept.begin(), kept.end()) + u8"」にあります。",
          "");
    EXPECT_EQ(Entries().size(), 2u);
}

// Saves through links in a folder shared by every user (mode 1777, as /tmp) and in the saver's own. A link
// that another user planted there is not followed, whoever saves and wherever it leads (the system would
// not follow it either): the save says it could not write the file and changes nothing. The saver's own
// links, and the folder owner's, are written through.
TEST_F(ASaveFailure, ThroughLinksInASharedFolderOnlyWhereTheSystemWouldFollowThem)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    // Other users must reach the test's folders.
    struct stat top;
    ASSERT_EQ(::stat(TestTempDir().c_str(), &top), 0);
    ASSERT_EQ(::chmod(TestTempDir().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Folder().c_str(), 0755), 0);
    ASSERT_TRUE(MakeSharedFolder(Path("shared")));
    ASSERT_TRUE(MakeOwnFolder(Path("b"), kUserB));
    ASSERT_TRUE(MakeOwnFolder(Path("c"), kUserC));
    const auto give = [](const std::string& path, uid_t uid) {
        return ::lchown(path.c_str(), uid, static_cast<gid_t>(uid)) == 0;
    };
    const auto link = [&](const std::string& target, const std::string& name, uid_t owner) {
        return ::symlink(target.c_str(), Path(name).c_str()) == 0 && give(Path(name), owner);
    };
    const struct {
        const char* what;
        const char* file; // saved, in the test's folder
        uid_t saver;
        bool refused;
    } cases[] = {
        {"another's link to the saver's own file", "shared\\to-b.bmp", kUserB, true},
        {"another's link to a third user's file", "shared\\to-c.bmp", kUserB, true},
        {"another's link to a third user's file, saved by root", "shared\\to-c.bmp", 0, true},
        {"the saver's own link to such a link", "b\\hop.bmp", kUserB, true},
        {"the saver's own link in the shared folder", "shared\\own.bmp", kUserB, false},
        {"the folder owner's link", "shared\\owner.bmp", kUserB, false},
        {"the saver's own link in the saver's folder", "b\\link.bmp", kUserB, false},
    };
    ASSERT_TRUE(link(Path("b/mine.bmp"), "shared/to-b.bmp", kUserA));
    ASSERT_TRUE(link(Path("c/theirs.bmp"), "shared/to-c.bmp", kUserA));
    ASSERT_TRUE(link(Path("shared/to-c.bmp"), "b/hop.bmp", kUserB));
    ASSERT_TRUE(link(Path("b/mine.bmp"), "shared/own.bmp", kUserB));
    ASSERT_TRUE(link(Path("b/mine.bmp"), "shared/owner.bmp", 0));
    ASSERT_TRUE(link("mine.bmp", "b/link.bmp", kUserB));
    const auto entries = [&] {
        std::vector<std::string> names;
        for (const char* folder : {"shared", "b", "c"})
            for (const auto& e : fs::directory_iterator(Path(folder)))
                names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(Path("b/mine.bmp"), "mine");
        WriteText(Path("c/theirs.bmp"), "theirs");
        ASSERT_TRUE(give(Path("b/mine.bmp"), kUserB));
        ASSERT_TRUE(give(Path("c/theirs.bmp"), kUserC));
        const std::vector<std::string> before = entries();
        TFormPainter* w = NewWindow();
        Hold(w, Bitmap(8, 8), 1, Name("old.bmp"));
        boxes.clear();
        const auto save = [&] {
            const bool saved = w->SaveFile(Name(c.file));
            if (c.refused) {
                EXPECT_FALSE(saved);
                Check(w, c.file, kForeignLink, "");
            } else {
                EXPECT_TRUE(saved);
                EXPECT_TRUE(boxes.empty());
            }
            return ::testing::Test::HasFailure() ? 1 : 0;
        };
        EXPECT_EQ(c.saver == 0 ? save() : RunAsUser(c.saver, save), 0);
        EXPECT_EQ(Content("c/theirs.bmp"), "theirs");
        EXPECT_EQ(Content("b/mine.bmp").size(), c.refused ? 4u : 54u + 8 * 8 * 3);
        struct stat st;
        ASSERT_EQ(::stat(Path("b/mine.bmp").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kUserB);
        ASSERT_EQ(::stat(Path("c/theirs.bmp").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kUserC);
        EXPECT_EQ(entries(), before); // every link stays, and no temporary is left
    }
    ::chmod(TestTempDir().c_str(), top.st_mode & 07777);
}

} // namespace
