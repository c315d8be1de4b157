/*
 * Checks the drive table read from GLIMMERPRESS_DRIVES and the conversions between Windows and
 * POSIX names built on it. The fixture sets a table before each test and clears the variable
 * afterwards, calling ReloadDriveTable after each change so lookups see the new text. Both
 * conversions leave their output untouched on refusal, and GetModuleFileNameA answers from the
 * same table.
 */
#include "platform/win32/drives.h"
#include "platform/win32/module.h"
#include "platform/win32/wintypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

class Drives : public ::testing::Test {
protected:
    // T ends in a slash, c is lower case, Q is relative and Y sits inside T, so each entry
    // exercises one parsing rule.
    void SetUp() override { Use("T=/tmp/gp-t/;c=/srv/pics;Q=relative;Y=/tmp/gp-t/inner"); }
    void TearDown() override
    {
        unsetenv("GLIMMERPRESS_DRIVES");
        w32::ReloadDriveTable();
    }
    static void Use(const char* table)
    {
        setenv("GLIMMERPRESS_DRIVES", table, 1);
        w32::ReloadDriveTable();
    }
};

TEST_F(Drives, Table)
{
    // Z is not listed yet maps to the root; the empty entry Z= later in this test unmaps it.
    EXPECT_EQ(w32::DriveRoot('Z'), "/");
    EXPECT_EQ(w32::DriveRoot('t'), "/tmp/gp-t");
    EXPECT_EQ(w32::DriveRoot('C'), "/srv/pics");
    EXPECT_EQ(w32::DriveRoot('Q'), ""); // not absolute: ignored
    EXPECT_EQ(w32::DriveRoot('D'), "");
    Use("Z=;T=/x");
    EXPECT_EQ(w32::DriveRoot('Z'), "");
    EXPECT_EQ(w32::DriveRoot('T'), "/x");
}

TEST_F(Drives, WindowsToPosix)
{
    struct Case {
        std::string windows, posix;
    };
    // T: alone is the drive's root and T:pic.bmp is taken relative to it; single dots, doubled and
    // trailing backslashes are removed.
    const Case cases[] = {
        {"Z:\\home\\a\\b.jpg", "/home/a/b.jpg"},
        {"z:\\", "/"},
        {"Z:", "/"},
        {"T:", "/tmp/gp-t"},
        {"T:pic.bmp", "/tmp/gp-t/pic.bmp"},
        {"T:\\a\\.\\b\\..\\c", "/tmp/gp-t/a/c"},
        {"T:\\..\\..\\etc\\passwd", "/tmp/gp-t/etc/passwd"}, // ".." stops at the drive's root
        {"T:\\a\\\\b\\", "/tmp/gp-t/a/b"},
        {"T:\\\x95\x5C\\\x83\x47.jpg", "/tmp/gp-t/表/エ.jpg"},    // 95 5C is one character
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(w32::WindowsToPosix(c.windows, out)) << c.windows;
        EXPECT_EQ(out, c.posix);
    }

    struct Refused {
        std::string windows;
        DWORD error;
    };
    const Refused refused[] = {
        {"D:\\x", ERROR_PATH_NOT_FOUND}, {"\\\\server\\share", ERROR_PATH_NOT_FOUND},
        {"relative\\x", ERROR_PATH_NOT_FOUND}, {"T", ERROR_PATH_NOT_FOUND},
        {"T:\\\xFA\x5C", ERROR_INVALID_NAME}, {std::string("T:\\a\0b", 6), ERROR_INVALID_NAME},
    };
    for (const Refused& r : refused) {
        std::string out = "untouched";
        // Clearing the last error first keeps a code left by an earlier call from passing the
        // check.
        SetLastError(0);
        EXPECT_FALSE(w32::WindowsToPosix(r.windows, out)) << r.windows;
        EXPECT_EQ(GetLastError(), r.error);
        EXPECT_EQ(out, "untouched");
    }
}

TEST_F(Drives, PosixToWindows)
{
    struct Case {
        std::string posix, windows;
    };
    const Case cases[] = {
        {"/home/a/b.jpg", "Z:\\home\\a\\b.jpg"},
        {"/", "Z:\\"},
        {"/tmp/gp-t", "T:\\"},
        {"/tmp/gp-t/x/../y.bmp", "T:\\y.bmp"},
        {"/tmp/gp-t/inner/z", "Y:\\z"},       // the longest matching folder wins
        {"/tmp/gp-tt/z", "Z:\\tmp\\gp-tt\\z"}, // whole components only
        {"//srv//pics/./写真.jpg", "C:\\\x8E\xCA\x90\x5E.jpg"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(w32::PosixToWindows(c.posix, out)) << c.posix;
        EXPECT_EQ(out, c.windows);
        std::string back;
        // Every Windows name produced must also be accepted by the reverse conversion.
        ASSERT_TRUE(w32::WindowsToPosix(out, back));
    }

    // Characters forbidden in Windows names, a tab, characters that do not survive the code page
    // round trip, a stray byte and an overlong name are all refused.
    const std::string unrepresentable[] = {
        "/tmp/a\\b", "/tmp/a:b", "/tmp/a*", "/tmp/what?", "/tmp/\"q\"", "/tmp/<x>", "/tmp/a|b",
        "/tmp/tab\there", "/tmp/¥500", "/tmp/纊", "/tmp/\xFF", "/" + std::string(260, 'x'),
    };
    for (const std::string& p : unrepresentable) {
        std::string out = "untouched";
        EXPECT_FALSE(w32::PosixToWindows(p, out)) << p;
        EXPECT_EQ(out, "untouched");
    }

    // 258 bytes in Windows form is the longest name.
    std::string ok;
    EXPECT_TRUE(w32::PosixToWindows("/" + std::string(255, 'x'), ok));
    EXPECT_EQ(ok.size(), 258u);
    EXPECT_FALSE(w32::PosixToWindows("/" + std::string(256, 'x'), ok));

    // With Z unmapped, only paths under /tmp/gp-t have a drive.
    Use("Z=;T=/tmp/gp-t");
    EXPECT_FALSE(w32::PosixToWindows("/home/a", ok)); // no drive holds it
}

TEST_F(Drives, RelativePathsStartAtTheCurrentFolder)
{
    // getcwd with a null buffer allocates the string, hence the free at the end.
    char* cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir("/tmp"), 0);
    std::string out;
    // From /tmp the path resolves to /tmp/gp-t/a.jpg, inside T's root, giving T:\a.jpg.
    EXPECT_TRUE(w32::PosixToWindows("gp-t/../gp-t/a.jpg", out));
    EXPECT_EQ(out, "T:\\a.jpg");
    ASSERT_EQ(chdir(cwd), 0);
    free(cwd);
}

TEST_F(Drives, ModuleFileName)
{
    char buf[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    ASSERT_GT(n, 0u);
    // The returned count excludes the terminating zero, so it equals the string length.
    EXPECT_EQ(std::string(buf).size(), n);
    EXPECT_EQ(std::string(buf, 3), "Z:\\");
    EXPECT_NE(std::string(buf).find("test_win32"), std::string::npos);
    std::string posix;
    // The executable's own name must convert back to a POSIX path that can be executed.
    ASSERT_TRUE(w32::WindowsToPosix(buf, posix));
    EXPECT_EQ(access(posix.c_str(), X_OK), 0);

    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(1), buf, MAX_PATH), 0u);

    w32::OverrideModuleFileName("T:\\app\\glimmer.exe");
    EXPECT_EQ(GetModuleFileNameA(nullptr, buf, MAX_PATH), 18u);
    EXPECT_STREQ(buf, "T:\\app\\glimmer.exe");
    // With room for 5 bytes, 4 characters and a terminating zero are copied, 5 is returned and the
    // last error reports the short buffer.
    EXPECT_EQ(GetModuleFileNameA(nullptr, buf, 5), 5u);
    EXPECT_STREQ(buf, "T:\\a");
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    w32::OverrideModuleFileName(nullptr);

    Use("Z=");
    EXPECT_EQ(GetModuleFileNameA(nullptr, buf, MAX_PATH), 0u); // no Windows form
}

} // namespace
