/*
 * Checks that GetVersionExA reports the running kernel's release and name as uname gives them. It
 * also checks that GetComputerNameA and GetUserNameA convert the names set with
 * w32::OverrideSystemNames from UTF-8 to code page 932, and fail when that cannot be done.
 */
#include "platform/win32/sysinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sys/utsname.h>

namespace {

TEST(SystemInformation, VersionFromUnameUnderAPlatformOfItsOwn)
{
    OSVERSIONINFOA info{};
    EXPECT_FALSE(GetVersionExA(&info)); // size field not set
    info.dwOSVersionInfoSize = sizeof info;
    // The size is asserted so that the structure has the 148-byte layout the call fills.
    ASSERT_EQ(sizeof info, 148u);
    ASSERT_TRUE(GetVersionExA(&info));
    utsname u;
    ASSERT_EQ(uname(&u), 0);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_POSIX);
    // The major version is the release up to its first dot: a release "6.1.0-13" must give 6.
    EXPECT_EQ(std::to_string(info.dwMajorVersion), std::string(u.release).substr(0, std::strcspn(u.release, ".")));
    // rfind with position 0 is 0 only when szCSDVersion begins with the kernel's name.
    EXPECT_EQ(std::string(info.szCSDVersion).rfind(u.sysname, 0), 0u);
}

TEST(SystemInformation, NamesInShiftJisOrAFailure)
{
    struct Case {
        const char* utf8;
        const char* cp932; // null: the call fails
    } cases[] = {
        {"host-1", "host-1"},
        {"\xe5\x86\x99\xe7\x9c\x9f", "\x8e\xca\x90\x5e"}, // 写真
        {"\xff\xfe", nullptr},                             // not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        w32::OverrideSystemNames(c.utf8, c.utf8);
        char buf[64];
        // Filling with 'x' makes a missing terminator show up as a failed string comparison.
        std::memset(buf, 'x', sizeof buf);
        DWORD size = sizeof buf;
        EXPECT_EQ(GetComputerNameA(buf, &size) != FALSE, c.cp932 != nullptr);
        if (c.cp932) {
            EXPECT_STREQ(buf, c.cp932);
            // GetComputerNameA's size counts the characters without the terminator.
            EXPECT_EQ(size, std::strlen(c.cp932));
        }
        size = sizeof buf;
        EXPECT_EQ(GetUserNameA(buf, &size) != FALSE, c.cp932 != nullptr);
        if (c.cp932) {
            EXPECT_STREQ(buf, c.cp932);
            // GetUserNameA's size counts the terminator too, hence the + 1.
            EXPECT_EQ(size, std::strlen(c.cp932) + 1);
        }
    }
    w32::OverrideSystemNames("a-long-name", "a-long-name");
    char small[4];
    DWORD size = sizeof small;
    EXPECT_FALSE(GetComputerNameA(small, &size));
    // On a buffer that is too small, both calls fail and give the size needed with the terminator:
    // 11 characters plus one is 12.
    EXPECT_EQ(size, 12u);
    size = sizeof small;
    EXPECT_FALSE(GetUserNameA(small, &size));
    EXPECT_EQ(size, 12u);

    // Null names end the override, so the real host name is read, and it must fit in 256 bytes.
    w32::OverrideSystemNames(nullptr, nullptr);
    char buf[256];
    size = sizeof buf;
    EXPECT_TRUE(GetComputerNameA(buf, &size));
}

} // namespace
