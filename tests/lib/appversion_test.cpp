#include "lib/Appversion.h"

#include "platform/win32/exceptions.h"
#include "platform/win32/drives.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/utsname.h>

namespace fs = std::filesystem;

namespace {

// Fixture files live in tests/data/version (drive V:) or are written into a temporary folder (T:).
class AppVersion : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/gp-version-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ::setenv("GLIMMERPRESS_DRIVES", (std::string("V=" GP_TEST_DATA_DIR "/version;T=") + tmpl).c_str(), 1);
        w32::ReloadDriveTable();
    }
    void TearDown() override
    {
        ::unsetenv("GLIMMERPRESS_DRIVES");
        w32::ReloadDriveTable();
        w32::OverrideSystemVersion(nullptr);
        w32::OverrideSystemNames(nullptr, nullptr);
        fs::remove_all(dir_);
    }

    // Writes a block with the given product version as T:\<name> and gives that name.
    AFileName WriteBlock(const std::string& productVersion)
    {
        std::string payload("\x11\x04\xa4\x03", 4);
        for (const char* s : {"FileDescription", "d", "ProductVersion", productVersion.c_str(), "LegalCopyright",
                              "c", "InternalName", "i"}) {
            payload += s;
            payload += '\0';
        }
        payload += '\0';
        const uint32_t n = uint32_t(payload.size());
        std::string block = "\x89GLIMMERVERSION\x1a";
        block += std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
        std::ofstream(dir_ / "v.bin", std::ios::binary) << block << payload;
        return AFileName("T:\\v.bin");
    }

    fs::path dir_;
};

TEST_F(AppVersion, TextsOfAFixtureAndWhatIsDerivedFromThem)
{
    AAppVersion v(AFileName("V:\\complete.bin"));
    EXPECT_STREQ(v.FileDescription().CStr(), "Vorenta Glimmerpress");
    EXPECT_STREQ(v.ProductVersion().CStr(), "2, 2, 2, 1");
    EXPECT_STREQ(v.ShortVersion().CStr(), "2.2");
    EXPECT_STREQ(v.VersionDigits().CStr(), "2221");
    EXPECT_STREQ(v.LegalCopyright().CStr(), "Copyright (C) Vorenta");
    EXPECT_STREQ(v.InternalName().CStr(), "Quorvane");
    // The strings of the block's first language are read, whatever it is.
    EXPECT_STREQ(AAppVersion(AFileName("V:\\other-language.bin")).InternalName().CStr(), "Quorvane");

    struct Case {
        const char* product;
        const char* shortVersion;
        const char* digits;
    } cases[] = {
        {"1", "1.0", "1"},
        {"Release 3.x", "3.0", "3"},
        {"10.5", "1.0", "105"},
        {"no digits", "", ""},
    };
    for (const Case& c : cases) {
        AAppVersion w(WriteBlock(c.product));
        EXPECT_STREQ(w.ShortVersion().CStr(), c.shortVersion) << c.product;
        EXPECT_STREQ(w.VersionDigits().CStr(), c.digits) << c.product;
    }
}

TEST_F(AppVersion, AMissingOrEmptyTextRaisesASystemError)
{
    for (const char* file : {"V:\\no-copyright.bin", "V:\\empty-copyright.bin", "V:\\no-block.bin", "V:\\none.bin",
                             "T:\\", ""}) {
        EXPECT_THROW(AAppVersion{AFileName(file)}, _TK::ASystemError) << file;
    }
}

TEST_F(AppVersion, TheProgramsOwnFile)
{
    AAppVersion v(AFileName::ModuleFileName(nullptr));
    EXPECT_STREQ(v.FileDescription().CStr(), "Vorenta Glimmerpress");
    EXPECT_STREQ(v.InternalName().CStr(), "Quorvane");
    EXPECT_FALSE(v.ShortVersion().Empty());
    // This system belongs to none of the Windows families: it gives its own name and version.
    utsname u;
    ASSERT_EQ(::uname(&u), 0);
    const std::string version =
        std::string(v.GetOSMajorText().CStr()) + "." + v.GetOSMinorText().CStr() + "." + v.GetOSBuildText().CStr();
    EXPECT_EQ(std::string(v.GetOSName().CStr()), std::string(u.sysname) + " " + version);
    EXPECT_EQ(std::string(u.release).rfind(version, 0), 0u) << u.release;
}

TEST_F(AppVersion, SystemNamesByPlatformAndVersion)
{
    struct Case {
        DWORD platform, major, minor, build;
        const char* name;
        const char* buildText;
        const char* extra = "";
    } cases[] = {
        {0, 3, 1, 7, "Win32s", "7"},
        {1, 4, 0, 0x04000457, "Windows 95", "1111"}, // the high word holds the version: only the low word
        {1, 4, 10, 2222, "Windows 98", "2222"},
        {2, 5, 0, 2195, "Windows 2000", "2195"},
        {2, 5, 1, 2600, "Windows XP", "2600"},
        {2, 6, 0, 6000, "Windows NT", "6000"},
        {2, 4, 0, 0x80000001, "Windows NT", "2147483649"},
        {7, 5, 1, 1, "Unknown", "1"},
        // This system: its name from the extra text, with the numbers; none when it gave no name.
        {VER_PLATFORM_POSIX, 6, 1, 0, "Linux 6.1.0", "0", "Linux 6.1.0-18-amd64"},
        {VER_PLATFORM_POSIX, 6, 18, 44, "Linux 6.18.44", "44", "Linux 6.18.44"},
        {VER_PLATFORM_POSIX, 0, 0, 0, "Unknown", "0"},
        {7, 5, 1, 1, "Unknown", "1", "Linux 5.1.1"},
    };
    for (const Case& c : cases) {
        OSVERSIONINFOA info{};
        info.dwPlatformId = c.platform;
        info.dwMajorVersion = c.major;
        info.dwMinorVersion = c.minor;
        info.dwBuildNumber = c.build;
        std::strcpy(info.szCSDVersion, c.extra);
        w32::OverrideSystemVersion(&info);
        AAppVersion v(AFileName("V:\\complete.bin"));
        EXPECT_STREQ(v.GetOSName().CStr(), c.name);
        EXPECT_STREQ(v.GetOSMajorText().CStr(), std::to_string(c.major).c_str());
        EXPECT_STREQ(v.GetOSMinorText().CStr(), std::to_string(c.minor).c_str());
        EXPECT_STREQ(v.GetOSBuildText().CStr(), c.buildText);
    }
}

TEST_F(AppVersion, ComputerAndUserNamesAreEmptyWhenTheCallFails)
{
    w32::OverrideSystemNames("pc-01", "\xe5\x86\x99"); // 写
    EXPECT_STREQ(GetComputerNameText().CStr(), "pc-01");
    EXPECT_STREQ(GetUserNameText().CStr(), "\x8e\xca");
    const std::string tooLong(600, 'n'); // longer than the 512-character buffer
    w32::OverrideSystemNames(tooLong.c_str(), "\xff");
    EXPECT_STREQ(GetComputerNameText().CStr(), "");
    EXPECT_STREQ(GetUserNameText().CStr(), "");
}

} // namespace
