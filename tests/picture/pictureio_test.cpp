#include "picture/Adib.h"
#include "picture/Loadgraphics.h"
#include "picture/Picturefile.h"
#include "picture/Savebmp.h"
#include "picture/Savegraphics.h"

#include "platform/win32/exceptions.h"
#include "platform/vcl/core/bmp_builder.h"
#include "platform/vcl/core/jpeg.h"
#include "platform/win32/drives.h"
#include "support/access_lists.h"
#include "support/other_user.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using testbmp::Build;
using testbmp::Bytes;
using testbmp::BmpLayout;

namespace {

APictureFileName WindowsName(const std::string& posix);

class PictureIo : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("gp-pictureio-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    APictureFileName Name(const std::string& leaf) const { return WindowsName((dir_ / leaf).string()); }
    void Put(const std::string& leaf, const Bytes& data) const
    {
        std::ofstream(dir_ / leaf, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                           static_cast<std::streamsize>(data.size()));
    }
    Bytes Get(const std::string& leaf) const
    {
        std::ifstream f(dir_ / leaf, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }
    std::size_t FilesInDir() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }
    // The entries of the test's folder, by name.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string StaleTemporary(const std::string& leaf) const;

    fs::path dir_;
};

APictureFileName WindowsName(const std::string& posix)
{
    std::string windows;
    EXPECT_TRUE(w32::PosixToWindows(posix, windows)) << posix;
    return APictureFileName(windows.c_str());
}

PMemBitmap Picture(int w, int h, std::initializer_list<std::uint32_t> colours)
{
    PMemBitmap b = CreateMemBitmap();
    b->SetSize(w, h);
    std::vector<std::uint32_t> c(colours);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<std::uint32_t*>(b->ScanLine(y))[x] = c[static_cast<std::size_t>(x + y) % c.size()];
    return b;
}

bool SamePixels(const Graphics::TBitmap& a, const Graphics::TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), a.RowBytes()) != 0)
            return false;
    return true;
}

Bytes Jpeg(int w, int h, bool gray)
{
    PMemBitmap b = Picture(w, h, {0x102030, 0x80C040, 0xFFFFFF});
    Graphics::TJPEGImage j;
    j.SetGrayscale(gray);
    j.Assign(*b);
    j.Compress();
    return j.Data();
}

Bytes Palette(std::initializer_list<std::uint32_t> colours)
{
    Bytes p;
    for (std::uint32_t c : colours)
        testbmp::put32(p, c);
    return p;
}

std::uint32_t U32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
}

} // namespace

TEST(FileType, ExtensionTableAndCaseRules)
{
    const std::pair<const char*, int> cases[] = {
        {"Z:\\a\\photo.JPG", 15}, {"photo.Jpeg", 15}, {"PHOTO.BMP", 13}, {"photo.jpg.bak", 0},
        {"C:\\old.pictures\\photo", 0}, {"name.", 0}, {".bmp", 13}, {"a.mid", 7}, {"a.midi", 8},
        {"a.mpeg", 23}, {"a.mpg", 23}, {"a.emf", 14}, {"a.wmf", 16}, {"a.avi", 17}, {"a.mov", 19},
        {"a.txt", 1}, {"a.wav", 12}, {"a.gif", 0}, {"", 0}, {"noextension", 0},
        {"\x95\x5c.bmp", 13},   // the trail byte 0x5C of a double-byte character is no separator
        {"a.\x82\x2e", 0},      // nor is a trail byte 0x2E a dot: the extension is the whole pair
    };
    InitFileExtensions();
    for (const auto& [name, code] : cases)
        EXPECT_EQ(GetFileType(APictureFileName(name)), code) << name;
    ExitFileExtensions();
}

TEST(MemBitmap, RowTableCopiesAndHeader)
{
    PMemBitmap b = CreateMemBitmap();
    EXPECT_EQ(b->PixelFormat(), Graphics::pf32bit);
    EXPECT_EQ(b->HandleType(), Graphics::bmDIB);
    AScanLines lines;
    lines.Resize(5, nullptr); // left from a taller bitmap
    GetScanLines(b, lines);
    EXPECT_EQ(lines.size(), 0u);
    b->SetSize(10, 3);
    GetScanLines(b, lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], b->ScanLine(0));
    EXPECT_EQ(lines[2], b->ScanLine(2));

    PMemBitmap copy = CreateMemBitmap();
    AssignMemBitmap(b, copy);
    static_cast<std::uint32_t*>(copy->ScanLine(1))[4] = 0x123456;
    EXPECT_EQ(static_cast<std::uint32_t*>(b->ScanLine(1))[4], 0u);

    BITMAPINFOHEADER h;
    GetBitmapInfoHeader(b, &h);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 10);
    EXPECT_EQ(h.biBitCount, 32);
    EXPECT_EQ(h.biSizeImage, 120u);
    EXPECT_TRUE(IsTopDownDib(&h)); // rows lie top row first
    h.biHeight = 1;
    EXPECT_FALSE(IsTopDownDib(&h));
    GetBitmapInfoHeader(CreateMemBitmap(), &h);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 0);
}

TEST_F(PictureIo, ColourModesOfLoadedPictures)
{
    const Bytes greys = Palette({0, 0x404040, 0x808080, 0xFFFFFF});
    struct Case {
        const char* leaf;
        Bytes data;
        TColorMode mode;
    } cases[] = {
        {"rgb.bmp", Build(BmpLayout{8, 8, 24, 0, 40, 0, {}, {}, Bytes(8 * 24, 7)}), 1},
        {"grey8.bmp", Build(BmpLayout{8, 8, 8, 0, 40, 4, greys, {}, Bytes(64, 2)}), 3}, // short table, all grey
        {"colour8.bmp", Build(BmpLayout{8, 8, 8, 0, 40, 4, Palette({0, 0x404040, 0x808080, 0xFF0000}), {}, Bytes(64, 1)}), 2},
        {"grey4.bmp", Build(BmpLayout{8, 8, 4, 0, 40, 4, greys, {}, Bytes(32, 0x12)}), 5},
        {"colour4.bmp", Build(BmpLayout{8, 8, 4, 0, 40, 2, Palette({0x00FF00, 0}), {}, Bytes(32, 0x10)}), 4},
        {"bw.bmp", Build(BmpLayout{8, 8, 1, 0, 40, 2, Palette({0, 0xFFFFFF}), {}, Bytes(32, 0xAA)}), 7},
        {"colour1.bmp", Build(BmpLayout{8, 8, 1, 0, 40, 2, Palette({0, 0xFF}), {}, Bytes(32, 0xAA)}), 6},
        {"rle8.bmp", Build(BmpLayout{8, 8, 8, 1, 40, 4, greys, {}, {8, 3, 0, 1}}), 3},
        {"grey.jpg", Jpeg(8, 8, true), 3},
        {"colour.jpeg", Jpeg(9, 8, false), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leaf);
        Put(c.leaf, c.data);
        PMemBitmap b = CreateMemBitmap();
        TColorMode mode = 0;
        LoadGraphicsFile(Name(c.leaf), b, &mode);
        EXPECT_EQ(mode, c.mode);
        EXPECT_GE(b->Width(), 8);
        EXPECT_EQ(b->PixelFormat(), Graphics::pf32bit);
        for (int y = 0; y < b->Height(); ++y)
            for (int x = 0; x < b->Width(); ++x)
                ASSERT_EQ(static_cast<std::uint8_t*>(b->ScanLine(y))[4 * x + 3], 0);
    }
}

TEST_F(PictureIo, LoadFailureMapping)
{
    Put("small-w.bmp", Build(BmpLayout{7, 100, 24, 0, 40, 0, {}, {}, Bytes(24 * 100, 0)}));
    Put("small-h.jpg", Jpeg(100, 7, false));
    Put("ok.bmp", Build(BmpLayout{8, 8, 24, 0, 40, 0, {}, {}, Bytes(8 * 24, 0)}));
    Put("text.jpg", Bytes{'h', 'e', 'l', 'l', 'o'});
    Put("data.gif", Bytes(100, 1));
    Bytes emf(88, 0);
    emf[0] = 1;
    emf[4] = 88;
    emf[16] = emf[20] = 99; // bounds 0..99
    std::memcpy(emf.data() + 40, " EMF", 4);
    Put("pic.emf", emf);
    Put("bad.bmp", Build(BmpLayout{8, 8, 24, 0, 40, 0, {}, {}, Bytes(10, 0)}));
    fs::create_directory(dir_ / "folder.bmp");

    struct Case {
        const char* leaf;
        int error; // 0 loads, 1 AIOError, 2 ALogicError
        TColorMode modeAfter;
    } cases[] = {
        {"ok.bmp", 0, 1},       {"missing.gif", 1, 99},  {"missing.bmp", 1, 99}, {"folder.bmp", 1, 99},
        {"small-w.bmp", 2, 99}, {"small-h.jpg", 2, 99},  {"text.jpg", 2, 99},    {"data.gif", 2, 99},
        {"pic.emf", 2, 8},      {"bad.bmp", 2, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leaf);
        PMemBitmap b = CreateMemBitmap();
        TColorMode mode = 99;
        switch (c.error) {
        case 0: EXPECT_NO_THROW(LoadGraphicsFile(Name(c.leaf), b, &mode)); break;
        case 1: EXPECT_THROW(LoadGraphicsFile(Name(c.leaf), b, &mode), _TK::AIOError); break;
        case 2: EXPECT_THROW(LoadGraphicsFile(Name(c.leaf), b, &mode), _TK::ALogicError); break;
        }
        EXPECT_EQ(mode, c.modeAfter);
        if (c.error) {
            EXPECT_EQ(b->Width(), 0);
        }
    }
    PMemBitmap b = CreateMemBitmap();
    TColorMode mode = 0;
    EXPECT_THROW(LoadGraphicsFile(APictureFileName(""), b, &mode), _TK::AIOError);
}

TEST_F(PictureIo, JpegDataThatFailsWhileDrawingIsDamageNotMemory)
{
    // Sound headers whose damage the decoder meets only once it draws (tests/data/pictureio/make_bad.py).
    int seen = 0;
    for (const auto& e : fs::directory_iterator(GP_TEST_DATA_DIR "/pictureio/bad")) {
        const std::string leaf = e.path().filename().string();
        if (leaf.rfind("jpeg-decode-", 0) != 0)
            continue;
        SCOPED_TRACE(leaf);
        fs::copy_file(e.path(), dir_ / leaf);
        PMemBitmap b = CreateMemBitmap();
        TColorMode mode = 99;
        EXPECT_THROW(LoadGraphicsFile(Name(leaf), b, &mode), _TK::ALogicError);
        EXPECT_EQ(mode, 3); // the header was read: a grey picture
        ++seen;
    }
    EXPECT_EQ(seen, 3);
}

TEST_F(PictureIo, BmpWriterBytes)
{
    // 10 x 2, three colours, 8 bits: stride 12, 90 bytes, pixels at 66, bottom row first.
    PMemBitmap b = Picture(10, 2, {0x0000FF, 0xFF0000, 0x00FF00});
    SaveBmp8(Name("a.bmp"), b);
    Bytes f = Get("a.bmp");
    ASSERT_EQ(f.size(), 90u);
    Bytes head(f.begin(), f.begin() + 54);
    Bytes expected = {'B', 'M', 90, 0, 0, 0, 0, 0, 0, 0, 66, 0, 0, 0, 40, 0, 0, 0, 10, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0,
                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(head, expected);
    // Blue sorts before green before red.
    EXPECT_EQ(Bytes(f.begin() + 54, f.begin() + 66), (Bytes{255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0}));
    // Bottom row (y = 1) starts with colour 1 (red, index 2); top row with blue (index 0).
    EXPECT_EQ(Bytes(f.begin() + 66, f.begin() + 78), (Bytes{2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 0, 0}));
    EXPECT_EQ(Bytes(f.begin() + 78, f.end()), (Bytes{0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 0, 0}));

    // 1 x 1 at 24 bits: 58 bytes.
    SaveBmp24(Name("b.bmp"), Picture(1, 1, {0x112233}));
    f = Get("b.bmp");
    ASSERT_EQ(f.size(), 58u);
    EXPECT_EQ(U32(f, 10), 54u);
    EXPECT_EQ(U32(f, 46), 0u);
    EXPECT_EQ(Bytes(f.begin() + 54, f.end()), (Bytes{0x33, 0x22, 0x11, 0}));

    // 4 bits, width 3: the third pixel in the high half of the second byte.
    SaveBmp4(Name("c.bmp"), Picture(3, 1, {0x10, 0x20, 0x30}));
    f = Get("c.bmp");
    EXPECT_EQ(f.size(), 54u + 12 + 4);
    EXPECT_EQ(Bytes(f.begin() + 66, f.end()), (Bytes{0x01, 0x20, 0, 0}));

    // 1 bit, width 9: the ninth pixel in bit 7 of the second byte; spare makes a second entry.
    SaveBmp1(Name("d.bmp"), Picture(9, 1, {0x01000000, 0x0}));
    f = Get("d.bmp");
    EXPECT_EQ(U32(f, 46), 2u);
    EXPECT_EQ(Bytes(f.begin() + 54, f.begin() + 62), (Bytes{0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Bytes(f.begin() + 62, f.end()), (Bytes{0b10101010, 0x80, 0, 0}));

    // One colour at 1 bit: one entry, every bit 0.
    SaveBmp1(Name("e.bmp"), Picture(8, 1, {0x445566}));
    f = Get("e.bmp");
    EXPECT_EQ(U32(f, 46), 1u);
    EXPECT_EQ(f.size(), 54u + 4 + 4);
    EXPECT_EQ(f[58], 0);
}

TEST_F(PictureIo, TooManyColoursLeavesTheOldFile)
{
    Put("keep.bmp", Bytes{'o', 'l', 'd'});
    EXPECT_THROW(SaveBmp1(Name("keep.bmp"), Picture(3, 1, {1, 2, 3})), _TK::ALogicError);
    PMemBitmap b = CreateMemBitmap();
    b->SetSize(17, 1);
    for (int x = 0; x < 17; ++x)
        static_cast<std::uint32_t*>(b->ScanLine(0))[x] = static_cast<std::uint32_t>(x);
    EXPECT_THROW(SaveBmp4(Name("keep.bmp"), b), _TK::ALogicError);
    b->SetSize(257, 1);
    for (int x = 0; x < 257; ++x)
        static_cast<std::uint32_t*>(b->ScanLine(0))[x] = static_cast<std::uint32_t>(x);
    EXPECT_THROW(SaveBmp8(Name("keep.bmp"), b), _TK::ALogicError);
    EXPECT_EQ(Get("keep.bmp"), (Bytes{'o', 'l', 'd'}));
}

TEST_F(PictureIo, FailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    // The test program ignores SIGXFSZ as the editor does, so a file-size limit is a failed write.
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        APictureFileWriter::UseUnnamedTemporaries(unnamed);
        Put("keep.bmp", Bytes{'o', 'l', 'd'});
        rlimit saved;
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &small);
        TColorMode mode = 1;
        EXPECT_THROW(SaveGraphicsFile(Name("keep.bmp"), Picture(100, 100, {1}), &mode, 100, false), _TK::AIOError);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(Get("keep.bmp"), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(FilesInDir(), 1u);
        // Both kinds of temporary replace the old file once written.
        EXPECT_EQ(SaveGraphicsFile(Name("keep.bmp"), Picture(8, 8, {1}), &mode, 100, false), 100);
        EXPECT_EQ(Get("keep.bmp").size(), 54u + 8 * 24);
        EXPECT_EQ(FilesInDir(), 1u);
    }
    APictureFileWriter::UseUnnamedTemporaries(true);
    // A read-only target stays as it is, also for root.
    TColorMode mode = 1;
    Put("keep.bmp", Bytes{'o', 'l', 'd'});
    fs::permissions(dir_ / "keep.bmp", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_THROW(SaveGraphicsFile(Name("keep.bmp"), Picture(8, 8, {1}), &mode, 100, false), _TK::AIOError);
    EXPECT_EQ(Get("keep.bmp"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(FilesInDir(), 1u);
    // A folder in the target's place, or a missing folder, cannot be written.
    fs::create_directory(dir_ / "folder.jpg");
    EXPECT_THROW(SaveGraphicsFile(Name("folder.jpg"), Picture(8, 8, {1}), &mode, 90, false), _TK::AIOError);
    EXPECT_THROW(SaveGraphicsFile(Name("no/such.bmp"), Picture(8, 8, {1}), &mode, 90, false), _TK::AIOError);
}

namespace {
APictureFileWriter::AStep killAt;
}

// A save killed at any step leaves the old file whole, or the new one once it replaced it; the folder of
// its own that it leaves (with its temporary, or the old file it displaced; an unnamed temporary needs it
// only once it is named) is gone after the next save of the same file.
TEST_F(PictureIo, SaveKilledAtEachStepLeavesAWholeFileAndTheNextSaveNoTemporary)
{
    using AStep = APictureFileWriter::AStep;
    // A name of 254 bytes leaves a temporary no room for the whole name within the 255 bytes a name may have.
    std::string longName = "x";
    for (int i = 0; i < 83; ++i)
        longName += "\xE3\x81\x82"; // a kana of three bytes
    longName += ".bmp";
    for (const std::string& leaf : {std::string("keep.bmp"), std::string("keep.jpg"), longName})
        for (bool unnamed : {true, false})
            for (AStep step : {AStep::Created, AStep::Synced, AStep::Named, AStep::Replaced}) {
                SCOPED_TRACE(std::string(leaf) + (unnamed ? " unnamed" : " named") + " step " +
                             std::to_string(static_cast<int>(step)));
                fs::remove_all(dir_);
                fs::create_directories(dir_);
                Put(leaf, Bytes{'o', 'l', 'd'});
                killAt = step;
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    APictureFileWriter::UseUnnamedTemporaries(unnamed);
                    APictureFileWriter::RunAtEachStep([](AStep at) {
                        if (at == killAt)
                            ::raise(SIGKILL);
                    });
                    TColorMode mode = 1;
                    SaveGraphicsFile(Name(leaf), Picture(8, 8, {1, 0x808080}), &mode, 90, false);
                    ::_exit(1);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFSIGNALED(status)) << "the save did not reach the step";
                const Bytes left = Get(leaf);
                const bool folderLeft = !unnamed || step == AStep::Named || step == AStep::Replaced;
                EXPECT_EQ(FilesInDir(), folderLeft ? 2u : 1u); // the save's own folder

                APictureFileWriter::UseUnnamedTemporaries(unnamed);
                TColorMode mode = 1;
                SaveGraphicsFile(Name(leaf), Picture(8, 8, {1, 0x808080}), &mode, 90, false);
                APictureFileWriter::UseUnnamedTemporaries(true);
                EXPECT_EQ(FilesInDir(), 1u);
                const Bytes saved = Get(leaf);
                EXPECT_GT(saved.size(), 100u);
                EXPECT_EQ(left, step == AStep::Replaced ? saved : (Bytes{'o', 'l', 'd'}));
            }
}

// A temporary of the program's own that a killed save left: a save of leaf (with a named temporary) ends
// once its temporary is made. Its name, or empty.
std::string PictureIo::StaleTemporary(const std::string& leaf) const
{
    std::vector<std::string> before = Entries();
    const pid_t child = ::fork();
    if (child == 0) {
        APictureFileWriter::UseUnnamedTemporaries(false);
        APictureFileWriter::RunAtEachStep([](APictureFileWriter::AStep at) {
            if (at == APictureFileWriter::AStep::Created)
                ::_exit(0);
        });
        TColorMode mode = 1;
        SaveGraphicsFile(Name(leaf), Picture(8, 8, {1}), &mode, 100, false);
        ::_exit(1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    std::vector<std::string> made;
    const std::vector<std::string> after = Entries();
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(made));
    return made.size() == 1 ? made[0] : std::string();
}

// The clean-up of a save removes only what a killed save of the same target left: a folder (or an earlier
// version's file with no other name) with the program's name for a temporary and its mark (where the file
// system keeps marks), of this user, which no save holds. The user's own files are kept whatever their names.
TEST_F(PictureIo, ASaveRemovesOnlyStaleTemporariesOfItsTarget)
{
    const std::string like = "keep.bmp.~glimmerpress-"; // and twelve letters or digits
    std::vector<std::string> kept = {"keep.bmp", "keep.bmp.~backup", "keep.bmp.~Ab3xY9", "mine.bmp",
                                     like + "Hardlink0000", "second-name", "linked"};
    for (const char* leaf : {"keep.bmp", "keep.bmp.~backup", "keep.bmp.~Ab3xY9", "mine.bmp", "linked"})
        Put(leaf, Bytes{'k'});
    // A name like a temporary's without the mark, where the file system keeps marks.
    Put(like + "Abc123Xyz789", Bytes{'k'});
    if (::setxattr((dir_ / "mine.bmp").c_str(), "user.test", "1", 1, 0) == 0)
        kept.push_back(like + "Abc123Xyz789");
    // A second name of a file of the user's, given as a temporary's name.
    fs::create_hard_link(dir_ / "mine.bmp", dir_ / (like + "Hardlink0000"));
    // Not a regular file; a folder unmarked that holds a file. An empty one goes: a save killed before it
    // marked its folder leaves one, and nothing is lost with it.
    kept.insert(kept.end(), {like + "Directory000", like + "Link00000000", like + "Fifo00000000"});
    fs::create_directory(dir_ / (like + "Directory000"));
    Put(like + "Directory000/file", Bytes{'k'});
    fs::create_directory(dir_ / (like + "EmptyFolder0"));
    fs::create_symlink("linked", dir_ / (like + "Link00000000"));
    ASSERT_EQ(::mkfifo((dir_ / (like + "Fifo00000000")).c_str(), 0600), 0);

    // Temporaries of the program's own: one with a second name (an earlier version's, which was a file of
    // its own, marked so), one of another target, one a save still running holds, one of another user
    // (where this test may give one away). They are kept.
    const auto earlier = [&](const std::string& leaf) {
        Put(leaf, Bytes{'t'});
        ::setxattr((dir_ / leaf).c_str(), "user.glimmerpress.temporary", "keep.bmp", 8, 0);
        return leaf;
    };
    const std::string linked = earlier(like + "Earlier00001");
    fs::create_hard_link(dir_ / linked, dir_ / "second-name");
    const std::string other = StaleTemporary("other.bmp");
    const std::string held = StaleTemporary("keep.bmp");
    ASSERT_FALSE(other.empty());
    ASSERT_FALSE(held.empty());
    const int holder = ::open((dir_ / held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    kept.insert(kept.end(), {linked, other, held});
    if (OtherUsersUnavailable().empty()) {
        const std::string theirs = StaleTemporary("keep.bmp");
        ASSERT_FALSE(theirs.empty());
        ASSERT_EQ(::chown((dir_ / theirs).c_str(), kUserC, kUserC), 0);
        kept.push_back(theirs);
    }
    // A stale one, and an earlier version's write-only as a target's mode may have left it: removed.
    ASSERT_FALSE(StaleTemporary("keep.bmp").empty());
    fs::permissions(dir_ / earlier(like + "Earlier00002"), fs::perms::owner_write, fs::perm_options::replace);

    TColorMode mode = 1;
    EXPECT_EQ(SaveGraphicsFile(Name("keep.bmp"), Picture(8, 8, {1}), &mode, 100, false), 100);
    ::close(holder);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Entries(), kept);
    EXPECT_EQ(Get("keep.bmp").size(), 54u + 8 * 24);
    EXPECT_EQ(Get("keep.bmp.~backup"), Bytes{'k'});
    // The saved file carries no mark of a temporary.
    char names[256];
    EXPECT_LE(::listxattr((dir_ / "keep.bmp").c_str(), names, sizeof names), 0);
}

// A save by root over another user's file gives the new file that user's owner and group, and its mode.
TEST_F(PictureIo, ARootSaveKeepsTheOwnerOfTheFileItReplaces)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        APictureFileWriter::UseUnnamedTemporaries(unnamed);
        Put("theirs.bmp", Bytes{'o', 'l', 'd'});
        ASSERT_EQ(::chown((dir_ / "theirs.bmp").c_str(), kUserC, kUserA), 0);
        ASSERT_EQ(::chmod((dir_ / "theirs.bmp").c_str(), 0640), 0);
        TColorMode mode = 1;
        EXPECT_EQ(SaveGraphicsFile(Name("theirs.bmp"), Picture(8, 8, {1}), &mode, 100, false), 100);
        struct stat st;
        ASSERT_EQ(::stat((dir_ / "theirs.bmp").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kUserC);
        EXPECT_EQ(st.st_gid, static_cast<gid_t>(kUserA));
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(Get("theirs.bmp").size(), 54u + 8 * 24);
        EXPECT_EQ(FilesInDir(), 1u);
    }
    APictureFileWriter::UseUnnamedTemporaries(true);
}

namespace {

// A save held at one of its steps: the saver, a child process, tells the test there and waits until the
// test has acted.
APictureFileWriter::AStep holdAt;
int toTest[2] = {-1, -1}, toSaver[2] = {-1, -1};

void HoldAtTheStep(APictureFileWriter::AStep at)
{
    char c = 1;
    if (at == holdAt && ::write(toTest[1], &c, 1) == 1)
        (void)::read(toSaver[0], &c, 1);
}

} // namespace

// Another user's file stands at the name when a save begins and is removed, swapped for a link, or
// replaced by another file of theirs while the save runs: where it went, the new file is the saver's, with
// the mode the umask leaves; a link, or a file the new one cannot be made alike, stays and the save is
// refused; only a file alike in owner and mode to the one found is replaced as that one would have been. Left in place, the file gives the new one its owner
// and mode (the set-id bits only with owner and group both kept). Savers: root, and the owner of the
// sticky folder, who may replace any file in it.
TEST_F(PictureIo, ASaveTakesOwnerAndModeOnlyFromTheFileItDisplaced)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    Put("theirs.bmp", Bytes{'t'});
    ASSERT_EQ(::chown((dir_ / "theirs.bmp").c_str(), kUserC, kUserC), 0);
    enum AChange { kLeft, kRemoved, kLinked, kReplaced };
    holdAt = APictureFileWriter::AStep::Synced;
    for (uid_t saver : {uid_t(0), kUserB})
        for (AChange change : {kLeft, kRemoved, kLinked, kReplaced})
            for (bool unnamed : {true, false}) {
                SCOPED_TRACE(std::string(saver == 0 ? "root" : "folder owner") + ", change " +
                             std::to_string(change) + (unnamed ? ", unnamed" : ", named"));
                const fs::path folder = dir_ / "sticky";
                fs::remove_all(folder);
                ASSERT_TRUE(MakeSharedFolder(folder.string()));
                ASSERT_EQ(::chown(folder.c_str(), saver, static_cast<gid_t>(saver)), 0);
                const std::string file = (folder / "p.bmp").string();
                const auto plant = [&] {
                    std::ofstream(file, std::ios::binary) << "old";
                    return ::chown(file.c_str(), kUserA, kUserA) == 0 && ::chmod(file.c_str(), 06666) == 0;
                };
                ASSERT_TRUE(plant());
                ASSERT_EQ(::pipe2(toTest, O_CLOEXEC), 0);
                ASSERT_EQ(::pipe2(toSaver, O_CLOEXEC), 0);
                bool held = false;
                std::thread actor([&] {
                    char c = 0;
                    held = ::read(toTest[0], &c, 1) == 1;
                    if (held && change != kLeft)
                        ::unlink(file.c_str());
                    if (held && change == kLinked)
                        held = ::symlink((dir_ / "theirs.bmp").c_str(), file.c_str()) == 0 &&
                               ::lchown(file.c_str(), kUserA, kUserA) == 0;
                    if (held && change == kReplaced)
                        held = plant();
                    (void)::write(toSaver[1], &c, 1);
                });
                const int saved = RunAsUser(saver, [&] {
                    ::umask(022);
                    APictureFileWriter::UseUnnamedTemporaries(unnamed);
                    APictureFileWriter::RunAtEachStep(HoldAtTheStep);
                    TColorMode mode = 1;
                    return SaveGraphicsFile(Name("sticky/p.bmp"), Picture(8, 8, {1}), &mode, 100, false) == 100 ? 0 : 1;
                });
                ::close(toTest[1]); // an actor still waiting learns that the save ended
                actor.join();
                for (int fd : {toTest[0], toSaver[0], toSaver[1]})
                    ::close(fd);
                ASSERT_TRUE(held) << "the save did not reach the step, or the change could not be made";
                // A file alike in owner and mode may be replaced as the one found would have been (root may
                // give that owner; the folder owner may not, and leaves it); a link is left.
                const bool refused = change == kLinked || (change == kReplaced && saver != 0);
                EXPECT_EQ(saved, refused ? 1 : 0);
                struct stat st;
                ASSERT_EQ(::lstat(file.c_str(), &st), 0);
                EXPECT_EQ(S_ISLNK(st.st_mode), change == kLinked);
                if (change != kLinked) {
                    EXPECT_EQ(st.st_size, refused ? 3 : 54 + 8 * 24);
                }
                const bool theirs = refused || (change != kRemoved && saver == 0);
                const uid_t owner = theirs ? kUserA : saver;
                if (change != kLinked) {
                    EXPECT_EQ(st.st_uid, owner);
                    EXPECT_EQ(st.st_gid, static_cast<gid_t>(owner));
                    EXPECT_EQ(st.st_mode & 07777, change == kRemoved ? 0644u : theirs ? 06666u : 0666u);
                }
                EXPECT_EQ(Get("theirs.bmp"), Bytes{'t'});
                EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
            }
}

// A picture whose access list shuts a user out, and which carries other extended attributes, keeps them
// all when saved, by its owner as by root: the user stays shut out.
TEST_F(PictureIo, ASaveKeepsTheAccessListAndTheAttributesOfTheFile)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    ASSERT_TRUE(MakeOwnFolder((dir_ / "b").string(), kUserB));
    const std::string file = (dir_ / "b/p.bmp").string();
    for (uid_t saver : {uid_t(0), kUserB}) {
        SCOPED_TRACE(saver == 0 ? "root" : "the owner");
        Put("b/p.bmp", Bytes{'o', 'l', 'd'});
        ASSERT_EQ(::chown(file.c_str(), kUserB, kUserB), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        if (!acls::Give(file, acls::ShutOut(kUserC)))
            GTEST_SKIP() << "the file system keeps no access lists";
        ASSERT_EQ(::setxattr(file.c_str(), "user.comment", "harbour", 7, 0), 0);
        const std::string list = acls::Of(file);
        const auto save = [&] {
            TColorMode mode = 1;
            return SaveGraphicsFile(Name("b/p.bmp"), Picture(8, 8, {1}), &mode, 100, false) == 100 ? 0 : 1;
        };
        EXPECT_EQ(saver == 0 ? save() : RunAsUser(saver, save), 0);
        EXPECT_EQ(Get("b/p.bmp").size(), 54u + 8 * 24);
        EXPECT_EQ(acls::Of(file), list);
        char comment[16] = {};
        EXPECT_EQ(::getxattr(file.c_str(), "user.comment", comment, sizeof comment), 7);
        EXPECT_STREQ(comment, "harbour");
        EXPECT_EQ(RunAsUser(kUserC, [&] { return ::open(file.c_str(), O_RDONLY | O_CLOEXEC) < 0 && errno == EACCES ? 0 : 1; }),
                  0);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "b"), {}), 1);
    }
}

TEST_F(PictureIo, SavingOverALinkWritesTheFileItPointsTo)
{
    fs::create_directory(dir_ / "real");
    Put("real/a.bmp", Bytes{'o', 'l', 'd'});
    fs::create_symlink("real/a.bmp", dir_ / "relative.bmp");
    fs::create_symlink(dir_ / "relative.bmp", dir_ / "chain.bmp");
    fs::create_symlink("real/b.jpg", dir_ / "dangling.jpg");
    fs::permissions(dir_ / "real/a.bmp", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    const PMemBitmap p = Picture(8, 8, {0x102030});
    for (const char* link : {"relative.bmp", "chain.bmp"}) {
        SCOPED_TRACE(link);
        TColorMode mode = 1;
        EXPECT_EQ(SaveGraphicsFile(Name(link), p, &mode, 100, false), 100);
        EXPECT_TRUE(fs::is_symlink(dir_ / link));
        EXPECT_EQ(Get("real/a.bmp").size(), 54u + 8 * 24);
        EXPECT_EQ(fs::status(dir_ / "real/a.bmp").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        Put("real/a.bmp", Bytes{'o', 'l', 'd'});
    }
    // A link to a file not yet there makes that file.
    TColorMode mode = 1;
    SaveGraphicsFile(Name("dangling.jpg"), p, &mode, 90, false);
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.jpg"));
    EXPECT_TRUE(fs::is_regular_file(dir_ / "real/b.jpg"));
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_ / "real"), {})), 2u);
    // A loop of links is refused and changes nothing.
    fs::create_symlink("loop2.bmp", dir_ / "loop1.bmp");
    fs::create_symlink("loop1.bmp", dir_ / "loop2.bmp");
    EXPECT_THROW(SaveGraphicsFile(Name("loop1.bmp"), p, &mode, 100, false), _TK::AIOError);
    EXPECT_TRUE(fs::is_symlink(dir_ / "loop1.bmp"));
}

TEST_F(PictureIo, SavedBmpLoadsWithTheSamePixels)
{
    struct Case {
        TColorMode mode;
        PMemBitmap picture;
    } cases[] = {
        {1, Picture(13, 9, {0x102030, 0x405060, 0xFFFFFF, 0x000001})},
        {2, Picture(11, 8, {0x102030, 0x405060, 0xFFEEDD})},
        {3, Picture(8, 10, {0x101010, 0x808080})},
        {4, Picture(9, 9, {0x102030, 0x405060, 0xFF, 0xFF00, 0xFF0000})},
        {6, Picture(17, 8, {0x102030, 0xFFFFFF})},
        {7, Picture(8, 8, {0, 0xFFFFFF})},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        TColorMode mode = c.mode;
        EXPECT_EQ(SaveGraphicsFile(Name("r.bmp"), c.picture, &mode, -3, false), 100);
        EXPECT_EQ(mode, c.mode);
        PMemBitmap back = CreateMemBitmap();
        TColorMode loaded = 0;
        LoadGraphicsFile(Name("r.bmp"), back, &loaded);
        EXPECT_EQ(loaded, c.mode);
        EXPECT_TRUE(SamePixels(*c.picture, *back));
    }
}

namespace {
int failAbove = 0;
bool FailAbove(int quality)
{
    return quality > failAbove;
}
} // namespace

TEST_F(PictureIo, SaveModesQualityAndRefusals)
{
    PMemBitmap p = Picture(16, 16, {0x102030, 0x808080, 0xFFFFFF});
    // JPEG mode rewrite and grey output.
    const std::pair<TColorMode, TColorMode> jpegModes[] = {{1, 1}, {2, 1}, {3, 3}, {4, 1}, {5, 3}, {6, 1}, {7, 3}, {8, 1}};
    for (auto [in, out] : jpegModes) {
        TColorMode mode = in;
        SaveGraphicsFile(Name("m.jpg"), p, &mode, 80, false);
        EXPECT_EQ(mode, out);
        PMemBitmap back = CreateMemBitmap();
        TColorMode loaded = 0;
        LoadGraphicsFile(Name("m.jpg"), back, &loaded);
        EXPECT_EQ(loaded, out == 3 ? 3 : 1);
    }
    TColorMode mode = 8;
    SaveGraphicsFile(Name("m.bmp"), p, &mode, 80, false);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(Get("m.bmp")[28], 24);

    // Quality clamp and the retry downwards.
    const std::pair<int, int> clamps[] = {{0, 1}, {-5, 1}, {250, 100}, {42, 42}};
    for (auto [asked, used] : clamps) {
        mode = 1;
        EXPECT_EQ(SaveGraphicsFile(Name("q.jpg"), p, &mode, asked, true), used);
    }
    failAbove = 88;
    Graphics::TJPEGImage::SetEncodeFailureHook(FailAbove);
    EXPECT_EQ(SaveGraphicsFile(Name("q.jpg"), p, &mode, 90, false), 88);
    failAbove = 0;
    Put("never.jpg", Bytes{'o', 'l', 'd'});
    EXPECT_THROW(SaveGraphicsFile(Name("never.jpg"), p, &mode, 90, false), _TK::ARuntimeError);
    Graphics::TJPEGImage::SetEncodeFailureHook(nullptr);
    EXPECT_EQ(Get("never.jpg"), (Bytes{'o', 'l', 'd'}));

    // Refusals before anything happens: the mode byte is left alone.
    const std::pair<const char*, TColorMode> refused[] = {
        {"x.gif", 1}, {"x.wmf", 1}, {"x.bmp", 0}, {"x.jpg", 0}, {"x.bmp", 9}, {"x.jpg", 9}, {"x.jpg", 255}};
    for (auto [leaf, m] : refused) {
        mode = m;
        EXPECT_THROW(SaveGraphicsFile(Name(leaf), p, &mode, 90, false), _TK::ALogicError) << leaf << int(m);
        EXPECT_EQ(mode, m);
    }
    EXPECT_FALSE(fs::exists(dir_ / "x.bmp"));
    EXPECT_FALSE(fs::exists(dir_ / "x.jpg"));
}
