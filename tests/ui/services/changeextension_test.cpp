#include "ui/services/Changeextension.h"

#include "lib/Sjistext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Changed(const AMString& name, const char* extension)
{
    return ABasicFileName::ChangeExtension(AFileName(name), AMString(extension)).CStr();
}

TEST(ChangeExtension, ReplacesOrAppendsTheExtension)
{
    const struct {
        const char* name;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"C:\\app\\viewer.exe", ".chm", "C:\\app\\viewer.chm"},
        {"C:\\my.dir\\readme", "txt", "C:\\my.dir\\readme.txt"}, // the point belongs to a folder
        {"C:\\app\\viewer", ".chm", "C:\\app\\viewer.chm"},
        {"C:\\a\\b.tar.gz", "jpg", "C:\\a\\b.tar.jpg"},          // only the last extension goes
        {"C:\\a\\b.", ".bmp", "C:\\a\\b.bmp"},
        {"\\", ".bmp", "\\"},
        {"", ".bmp", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Changed(c.name, c.extension), c.expected) << c.name;
}

TEST(ChangeExtension, ATrailByteIsNoSeparator)
{
    // "ソ" is 0x83 0x5C: its trail byte is the separator's byte, yet the extension ".ソ" is replaced.
    EXPECT_EQ(Changed(_TK::SjisFromUtf8(u8"C:\\x.ソ"), ".jpg"), "C:\\x.jpg");
    EXPECT_EQ(Changed(_TK::SjisFromUtf8(u8"C:\\写真.jpeg"), "bmp"), _TK::SjisFromUtf8(u8"C:\\写真.bmp").CStr());
}

TEST(ChangeExtension, ATooLongResultIsTheEmptyName)
{
    const std::string stem = "C:\\" + std::string(250, 'a');
    EXPECT_EQ(Changed(AMString((stem + ".b").c_str()), ".jpeg"), stem + ".jpeg");
    EXPECT_EQ(Changed(AMString((stem + "aaaa.b").c_str()), ".jpeg"), "");
}

} // namespace
