/*
 * Checks AFileName by its results: the C string, pointer-and-length and AMString constructors must
 * normalise the same way, and splitting into head, tail, directory and name, relative combining,
 * ASCII-only case folding, component-wise ordering and module file lookup are each checked against
 * tables of inputs and expected strings. Str copies exactly Length() bytes, so every comparison
 * sees the bytes the name holds and nothing past them.
 */
#include "lib/Filename.h"
#include "platform/win32/module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Str(const AFileName& n)
{
    return std::string(n.CStr(), n.Length());
}

TEST(FileName, Normalisation)
{
    struct Case {
        std::string in, want;
    };
    // A leading run of separators shrinks to one, trailing separators go unless the name is only a
    // separator, inner runs stay, and a 5C that is the second byte of a double-byte character is
    // not a separator. Length is judged after shrinking: 258 bytes are kept and 259 give an empty
    // name, while two leading separators plus 257 bytes become one plus 257, which is 258 and
    // kept.
    const Case cases[] = {
        {"\\\\server\\share", "\\server\\share"},
        {"\\\\\\x", "\\x"},
        {"C:\\pictures\\", "C:\\pictures"},
        {"C:\\pictures\\\\\\", "C:\\pictures"},
        {"\\", "\\"},
        {"\\\\\\", "\\"},
        {"", ""},
        {"C:\\\x95\x5C", "C:\\\x95\x5C"}, // the 5C is the second byte of a character, not a separator
        {"a\\\\b", "a\\\\b"},             // inner runs stay
        {std::string(258, 'x'), std::string(258, 'x')},
        {std::string(259, 'x'), ""},
        {"\\\\" + std::string(257, 'x'), "\\" + std::string(257, 'x')}, // counted after the run
        {std::string(258, 'x') + "\\\\", std::string(258, 'x')},
    };
    // Every case goes through all three constructors, so that they cannot drift apart.
    for (const Case& c : cases) {
        EXPECT_EQ(Str(AFileName(c.in.c_str())), c.want) << c.in;
        EXPECT_EQ(Str(AFileName(c.in.data(), c.in.size())), c.want);
        EXPECT_EQ(Str(AFileName(AMString(c.in.data(), c.in.size()))), c.want);
    }
}

TEST(FileName, Parts)
{
    struct Case {
        const char *name, *head, *tail, *directory, *part;
    };
    // Head is the first component and Tail the rest; Directory is everything before the last
    // separator and Name what follows it. A name one level below the root keeps the root as its
    // directory ("\\a" gives "\\"), while a name with no separator, or the root alone, has an
    // empty directory and is its own name.
    const Case cases[] = {
        {"C:\\dir\\file.jpg", "C:", "dir\\file.jpg", "C:\\dir", "file.jpg"},
        {"C:", "C:", "", "", "C:"},
        {"\\a\\b", "\\", "a\\b", "\\a", "b"},
        {"\\a", "\\", "a", "\\", "a"},
        {"\\", "\\", "", "", "\\"},
        {"x", "x", "", "", "x"},
        {"", "", "", "", ""},
        {"C:\\\x95\x5C\\y", "C:", "\x95\x5C\\y", "C:\\\x95\x5C", "y"},
        {"\x95\x5C" "a", "\x95\x5C" "a", "", "", "\x95\x5C" "a"},
    };
    for (const Case& c : cases) {
        const AFileName n(c.name);
        EXPECT_EQ(Str(n.Head()), c.head) << c.name;
        EXPECT_EQ(Str(n.Tail()), c.tail) << c.name;
        EXPECT_EQ(Str(n.Directory()), c.directory) << c.name;
        EXPECT_EQ(Str(n.Name()), c.part) << c.name;
    }
}

TEST(FileName, Combine)
{
    struct Case {
        const char *folder, *relative, *want;
    };
    // Each leading "." is dropped and each leading ".." removes the folder's last component;
    // "C:\\a" plus "..\\..\\x" first drops "a" to leave "C:", then drops "C:" to leave nothing, so
    // only "x" remains.
    const Case cases[] = {
        {"C:\\a\\b", "..\\c", "C:\\a\\c"},
        {"C:\\a", ".\\b", "C:\\a\\b"},
        {"C:\\a", "..\\..\\x", "x"}, // the folder runs out at the drive
        {"", "x", "x"},
        {"C:\\a", "", "C:\\a"},      // the trailing separator is dropped
        {"\\", "x", "\\x"},
        {"C:\\a", ".", "C:\\a"},
        {"C:\\a", "..", "C:"},
        {"C:\\a", "b\\..\\c", "C:\\a\\b\\..\\c"}, // only leading components are consumed
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(AFileName::Combine(c.folder, c.relative)), c.want) << c.folder << " + " << c.relative;

    // The folder is 3 + 250 = 253 bytes; a separator and 4 more bytes make 258, the longest name
    // kept, and 5 bytes make 259, which empties the result just as the constructor does.
    const std::string folder = "C:\\" + std::string(250, 'f');
    EXPECT_EQ(AFileName::Combine(folder.c_str(), "1234").Length(), 258u);
    EXPECT_TRUE(AFileName::Combine(folder.c_str(), "12345").Empty());
}

TEST(FileName, EqualityIgnoresAsciiCaseOnly)
{
    // Folding covers ASCII letters only, so bytes of double-byte characters compare exactly; a
    // default name equals one built from an empty string.
    EXPECT_TRUE(AFileName("c:\\A.JPG") == AFileName("C:\\a.jpg"));
    EXPECT_FALSE(AFileName("C:\\a.jpg") == AFileName("C:\\a.jp"));
    EXPECT_FALSE(AFileName("\x82\x60") == AFileName("\x82\x81")); // full-width A and a differ
    EXPECT_TRUE(AFileName() == AFileName(""));
}

TEST(FileName, ComparePathNames)
{
    struct Case {
        const char *a, *b;
        int sign;
    };
    // Within one folder its files come before its subfolders, so "C:\\b.jpg" sorts before
    // "C:\\a\\x.jpg" although 'b' follows 'a'; otherwise components compare without case, and an
    // empty name comes first.
    const Case cases[] = {
        {"C:\\b.jpg", "C:\\a\\x.jpg", -1}, // a folder's own files first
        {"C:\\a", "C:\\a\\x", -1},         // the folder before its contents
        {"c:\\A.JPG", "C:\\a.jpg", 0},
        {"C:\\a.jpg", "C:\\b.jpg", -1},
        {"C:\\z\\a", "C:\\y\\b", 1},
        {"C:", "D:", -1},
        {"", "C:", -1},
        {"", "", 0},
    };
    // Only the sign of the result is fixed, so it is reduced to -1, 0 or 1, and each pair is also
    // checked swapped to prove the order is antisymmetric.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(ComparePathNames(c.a, c.b)), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(sign(ComparePathNames(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
    }
}

TEST(FileName, ListSortOrdersComponentByComponent)
{
    AFileNames names;
    for (const char* n : {"C:\\b\\z.jpg", "D:\\a.jpg", "C:\\b.jpg", "C:\\a\\x\\y.jpg", "C:\\A\\w.jpg", "C:\\c.jpg"})
        names.push_back(n);
    names.Sort();
    std::vector<std::string> got;
    for (const AFileName& n : names)
        got.push_back(Str(n));
    // Sort uses the same order: the two files directly on C: first, then folder A before b with
    // each folder's files before its subfolders, and D: last; "A" and "a" are one folder because
    // case is ignored.
    EXPECT_EQ(got, (std::vector<std::string>{"C:\\b.jpg", "C:\\c.jpg", "C:\\A\\w.jpg", "C:\\a\\x\\y.jpg",
                                             "C:\\b\\z.jpg", "D:\\a.jpg"}));
}

TEST(FileName, ModuleFileName)
{
    // The override replaces the path the module lookup reports; once cleared, the test run reports
    // a path on Z:, and an unknown module handle gives an empty name.
    w32::OverrideModuleFileName("T:\\apps\\glimmer\\glimmer.exe");
    EXPECT_EQ(Str(AFileName::ModuleFileName(nullptr)), "T:\\apps\\glimmer\\glimmer.exe");
    EXPECT_EQ(Str(AFileName::ModuleDirectory(nullptr)), "T:\\apps\\glimmer");
    w32::OverrideModuleFileName(nullptr);
    EXPECT_EQ(Str(AFileName::ModuleFileName(nullptr)).substr(0, 3), "Z:\\");
    EXPECT_TRUE(AFileName::ModuleFileName(reinterpret_cast<HMODULE>(1)).Empty());
}

} // namespace
