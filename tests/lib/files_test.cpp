/*
 * Exercises the file layer against a temporary folder mapped as drive T:. Tests prepare and
 * inspect files through host paths under root, then call the layer with T: names, so both views of
 * the same files are compared. The fixture clears any module file name override after each test.
 * Covered are refusal of names without a drive letter, open modes and sharing, partial item reads,
 * whole-file load and save, listing order, recursive removal, finding an existing parent, and
 * attribute flag conversion.
 */
#include "lib/Files.h"

#include "platform/win32/drives.h"
#include "platform/win32/module.h"

#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drive T: is a fresh folder and Z: is not mapped: a test can never reach outside it.
class Files : public ::testing::Test {
protected:
    // Tests that override the module file name rely on this to clear it even when a failed
    // assertion ends them early.
    void TearDown() override { w32::OverrideModuleFileName(nullptr); }
    // rel is joined with '/' because these helpers use the host path, not the layer's T: names.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root + "/" + rel) << text; }
    std::string Read(const std::string& rel)
    {
        std::ifstream in(root + "/" + rel);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // drive is declared before root because members are initialised in declaration order and root
    // reads the folder the drive made.
    ATempDrive drive{"gp-files"};
    const std::string root = drive.Root();
};

TEST_F(Files, PathsWithoutDriveLetterAreRefusedUntouched)
{
    Write("rel", "x");
    // Changing into root means "rel" would reach the file written above if the layer passed the
    // name through; the read at the end shows it was left unchanged.
    ASSERT_EQ(chdir(root.c_str()), 0);
    // Each name lacks a letter-and-colon drive: a relative name, a UNC name, a bare letter, and a
    // digit before the colon.
    for (const char* name : {"rel", "\\\\server\\share\\rel", "T", "1:\\rel"}) {
        const AFileName path(name);
        // Finding this value unchanged after every call shows the layer refused each name itself,
        // before any system call.
        SetLastError(4711); // any call of the layer would change it
        _TK::AFilePtr file;
        std::uint32_t size;
        AByteVector bytes;
        SPFileInfos listing;
        EXPECT_FALSE(file.Open(path, 0, false)) << name;
        EXPECT_FALSE(IsDirectory(path) || IsFile(path)) << name;
        EXPECT_FALSE(SetFileAttributeFlags(path, MakePlainAttributes(false))) << name;
        EXPECT_FALSE(ListDirectory(path, true, true, true, listing)) << name;
        EXPECT_FALSE(GetFileSize32(path, size) || LoadFile(path, bytes)) << name;
        EXPECT_FALSE(SaveFile(path, "y", 1)) << name;
        EXPECT_FALSE(RemovePath(path)) << name;
        EXPECT_EQ(GetLastError(), 4711u) << name;
    }
    EXPECT_EQ(Read("rel"), "x");
}

TEST_F(Files, OpenModesAndSharing)
{
    _TK::AFilePtr a, b;
    // Mode 0 does not create a missing file; mode 1 creates it, and the exclusive open sets both
    // flags and the archive attribute.
    EXPECT_FALSE(a.Open(AFileName("T:\\new"), 0, false));
    ASSERT_TRUE(a.Open(AFileName("T:\\new"), 1, true));
    EXPECT_EQ(a.writeFlag, 1);
    EXPECT_EQ(a.exclusiveFlag, 1);
    EXPECT_TRUE(GetFileAttributesA("T:\\new") & FILE_ATTRIBUTE_ARCHIVE);
    // While a holds the file exclusively, b can open it neither for reading nor with mode 2.
    EXPECT_FALSE(b.Open(AFileName("T:\\new"), 0, false));
    EXPECT_FALSE(b.Open(AFileName("T:\\new"), 2, false));
    a.Close();
    EXPECT_EQ(a.writeFlag, 0);
    EXPECT_TRUE(b.Open(AFileName("T:\\new"), 2, false));
    EXPECT_TRUE(a.Open(AFileName("T:\\new"), 2, false)); // both share reading and writing
    EXPECT_FALSE(a.Open(AFileName("relative"), 0, false));
    EXPECT_TRUE(a.IsOpen()); // a refused name leaves the open handle alone
    // An unknown mode fails and, unlike a refused name, leaves the handle closed.
    EXPECT_FALSE(a.Open(AFileName("T:\\new"), 4, false));
    EXPECT_FALSE(a.IsOpen());
}

TEST_F(Files, PartialItemsAndSizes)
{
    Write("ten", "0123456789");
    _TK::AFilePtr f;
    ASSERT_TRUE(f.Open(AFileName("T:\\ten"), 0, false));
    char buf[12] = {};
    EXPECT_EQ(f.Read(buf, 4, 3), 2u); // 10 bytes hold two whole items
    // After asking for three 4-byte items from 10 bytes, two whole items were read and the pointer
    // moved back to offset 8, so one 1-byte item reads '8'.
    EXPECT_EQ(f.Read(buf, 1, 1), 1u);
    EXPECT_EQ(buf[0], '8'); // the pointer was moved back to the end of the second item
    EXPECT_EQ(f.Write("x", 1, 1), 0u); // not opened for writing
    // Items of size zero read nothing.
    EXPECT_EQ(f.Read(buf, 0, 3), 0u);
    AUInt128 size;
    ASSERT_TRUE(f.GetSize(size));
    EXPECT_EQ(size.Low(), 10u);
    // A value with 1 in the second argument exceeds 0xFFFFFFFF, so that argument carries the
    // higher-order bits; equal values are not greater.
    EXPECT_TRUE(AUInt128(0, 1) > AUInt128(0xFFFFFFFFu));
    EXPECT_FALSE(AUInt128(5) > AUInt128(5));
    f.Close();
    EXPECT_FALSE(f.Rewind());

    ASSERT_TRUE(f.Open(AFileName("T:\\ten"), 2, false));
    // Opened with mode 2, which allows writing, Truncate(4) keeps only "0123" of the ten bytes.
    EXPECT_TRUE(f.Truncate(4));
    f.Close();
    EXPECT_EQ(Read("ten"), "0123");
}

TEST_F(Files, LoadAndSave)
{
    const AFileName name("T:\\data.bin");
    AByteVector bytes(5, 7);
    // A failed load is checked first; each later load replaces the vector's content, and saving 0
    // bytes leaves an empty file that loads as an empty vector.
    EXPECT_FALSE(LoadFile(AFileName("T:\\missing"), bytes));
    ASSERT_TRUE(SaveFile(name, "abc", 3));
    ASSERT_TRUE(LoadFile(name, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
    ASSERT_TRUE(SaveFile(name, "", 0));
    EXPECT_EQ(fs::file_size(root + "/data.bin"), 0u);
    ASSERT_TRUE(LoadFile(name, bytes));
    EXPECT_EQ(bytes.size(), 0u);

    // A file held by another reader is neither saved over nor emptied.
    ASSERT_TRUE(SaveFile(name, "keep", 4));
    _TK::AFilePtr reader;
    ASSERT_TRUE(reader.Open(name, 0, false));
    EXPECT_FALSE(SaveFile(name, "lost", 4));
    reader.Close();
    EXPECT_EQ(Read("data.bin"), "keep");
}

TEST_F(Files, ListingOrder)
{
    for (const char* d : {"b", "a", "a/z", "a/c", "a/c/deep"})
        fs::create_directory(root + "/" + d);
    for (const char* f : {"y.txt", "B.txt", "a/x.txt", "a/c/deep/w.txt", "b/v.txt", "a/a.txt"})
        Write(f, "1");
    fs::create_directory(root + "/elsewhere");
    Write("elsewhere/hidden.txt", "1");
    // The link points outside the listed tree; the expected list shows it reported once as a file
    // and not followed, so hidden.txt never appears.
    fs::create_directory_symlink(root + "/elsewhere", root + "/a/link");

    SPFileInfos listing;
    // With neither of the last two flags set the call fails, and so does a listing whose name is a
    // file rather than a folder.
    EXPECT_FALSE(ListDirectory(AFileName("T:\\a"), true, false, false, listing));
    EXPECT_FALSE(ListDirectory(AFileName("T:\\y.txt"), true, true, true, listing));
    ASSERT_TRUE(ListDirectory(AFileName("T:\\a"), true, true, true, listing));
    std::vector<std::string> names;
    for (const SPFileInfo& info : listing)
        names.push_back(info->name.CStr());
    const std::vector<std::string> expected = {
        "T:\\a\\c", "T:\\a\\z", "T:\\a\\c\\deep",                                  // directories, every depth
        "T:\\a\\a.txt", "T:\\a\\link", "T:\\a\\x.txt", "T:\\a\\c\\deep\\w.txt", // then files; the link is one
    };
    EXPECT_EQ(names, expected);
    EXPECT_EQ(listing[4]->attributes.flag[10], 0); // reparse point
    EXPECT_EQ(listing[4]->attributes.flag[0], 1);  // not a directory

    // Eight entries and more take the partitioning sort.
    for (int i = 0; i < 12; ++i)
        Write("b/f" + std::to_string(11 - i) + ".txt", "1");
    listing.clear();
    // The root listing is checked pairwise: entries with flag 0 clear, the directories, come
    // before files, and within each group names rise by ComparePathNames.
    ASSERT_TRUE(ListDirectory(AFileName("T:"), false, true, true, listing));
    for (std::size_t i = 1; i < listing.size(); ++i) {
        const bool ordered = listing[i - 1]->attributes.flag[0] < listing[i]->attributes.flag[0] ||
                             (listing[i - 1]->attributes.flag[0] == listing[i]->attributes.flag[0] &&
                              ComparePathNames(AFileName(listing[i - 1]->name), AFileName(listing[i]->name)) < 0);
        EXPECT_TRUE(ordered) << listing[i]->name.CStr();
    }
    listing.clear();
    ASSERT_TRUE(ListDirectory(AFileName("T:\\b"), false, false, true, listing));
    ASSERT_EQ(listing.size(), 13u);
    // Names compare bytewise, so "f0.txt" comes first, "f10.txt" and "f11.txt" precede "f2.txt",
    // and "v.txt" is last of the 13 files.
    EXPECT_STREQ(listing[0]->name.CStr(), "T:\\b\\f0.txt");
    EXPECT_STREQ(listing[12]->name.CStr(), "T:\\b\\v.txt");
}

TEST_F(Files, RemovePathClearsReadOnlyAndStopsAtLinks)
{
    fs::create_directories(root + "/tree/ro/inner");
    Write("tree/ro/inner/f", "1");
    Write("tree/locked", "1");
    fs::create_directory(root + "/outside");
    Write("outside/precious", "1");
    fs::create_directory_symlink(root + "/outside", root + "/tree/link");
    // Read-only marks on a file, a nested file and a folder check that removal clears them before
    // deleting.
    ASSERT_TRUE(SetFileAttributesA("T:\\tree\\locked", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesA("T:\\tree\\ro\\inner\\f", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesA("T:\\tree\\ro", FILE_ATTRIBUTE_READONLY));

    // The tree holds a link to a folder outside it; removal deletes the link without descending,
    // so precious survives.
    EXPECT_TRUE(RemovePath(AFileName("T:\\tree")));
    EXPECT_FALSE(fs::exists(root + "/tree"));
    EXPECT_TRUE(fs::exists(root + "/outside/precious"));

    fs::create_directory_symlink(root + "/outside", root + "/link2");
    EXPECT_TRUE(RemovePath(AFileName("T:\\link2"))); // the link alone
    EXPECT_TRUE(fs::exists(root + "/outside/precious"));
    EXPECT_FALSE(EmptyDirectory(AFileName("T:\\missing")));

    Write("ro-file", "1");
    ASSERT_TRUE(SetFileAttributesA("T:\\ro-file", FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(RemovePath(AFileName("T:\\ro-file")));
    // A second removal fails because nothing is left.
    EXPECT_FALSE(RemovePath(AFileName("T:\\ro-file")));

    // A drive root is emptied, not removed.
    EXPECT_TRUE(RemovePath(AFileName("T:")));
    EXPECT_TRUE(fs::exists(root));
    EXPECT_TRUE(fs::is_empty(root));
}

TEST_F(Files, ExistingParent)
{
    fs::create_directory(root + "/a");
    w32::OverrideModuleFileName("T:\\bin\\prog.exe");
    struct Case {
        const char* path;
        const char* parent;
    } cases[] = {
        {"T:\\a", "T:\\a"},
        {"T:\\a\\missing\\deeper", "T:\\a"},
        {"T:\\missing\\deeper", "T:"},
        {"Q:\\nowhere", "T:\\bin"}, // no such drive: the program's folder
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ExistingParent(AFileName(c.path)).CStr(), c.parent) << c.path;
    EXPECT_STREQ(AFileName::ModuleDirectory(nullptr).CStr(), "T:\\bin");
}

TEST(FileInfo, AttributeFlagsAndTimes)
{
    // A plain file has flag 0 set and flag 1 clear, a folder the reverse; flags 2 to 11 sum to 2
    // across the two results.
    AAttributeFlags dir = MakePlainAttributes(true), file = MakePlainAttributes(false);
    EXPECT_EQ(dir.flag[0], 0);
    EXPECT_EQ(dir.flag[1], 1);
    EXPECT_EQ(file.flag[0], 1);
    EXPECT_EQ(file.flag[1], 0);
    for (int i = 2; i < 12; ++i)
        EXPECT_EQ(dir.flag[i] + file.flag[i], 2);
    const DWORD bits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_SPARSE_FILE;
    // Converting bits to flags and back returns exactly the same bits.
    AAttributeFlags flags = AttributeBitsToFlags(bits);
    EXPECT_EQ(flags.flag[3], 0);
    EXPECT_EQ(AttributeFlagsToBits(flags), bits);

    // The guards nest: Count tracks how many are alive, and SetErrorMode returns the mode before
    // the call, so the check reads the mode the live guards set.
    _TK::ASuppressWinMsg outer;
    {
        _TK::ASuppressWinMsg inner;
        EXPECT_EQ(_TK::ASuppressWinMsg::Count(), 2u);
        EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS), SEM_FAILCRITICALERRORS);
    }
    EXPECT_EQ(_TK::ASuppressWinMsg::Count(), 1u);

    // The FILETIME's low and high 32-bit halves hold the count for the start of 1970, which
    // ADateTime must read back as year 1970, day 1.
    FILETIME ft{DWORD(116444736000000000ull), DWORD(116444736000000000ull >> 32)};
    ADateTime t(ft);
    EXPECT_EQ(t.date.year, 1970u);
    EXPECT_EQ(t.date.day, 1u);
    EXPECT_GE(ADateTime::Now().date.year, 2024u);
}

} // namespace
