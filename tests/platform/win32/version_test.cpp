#include "platform/win32/module.h"
#include "platform/win32/drives.h"
#include "platform/win32/version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class VersionBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("GLIMMERPRESS_DRIVES", "T=" GP_TEST_DATA_DIR "/version", 1);
        w32::ReloadDriveTable();
    }
    void TearDown() override
    {
        ::unsetenv("GLIMMERPRESS_DRIVES");
        w32::ReloadDriveTable();
    }

    // The block of a file, or empty.
    static std::vector<char> Block(const char* file)
    {
        DWORD handle = 1;
        DWORD size = GetFileVersionInfoSizeA(file, &handle);
        EXPECT_EQ(handle, 0u);
        if (size == 0)
            return {};
        std::vector<char> block(size);
        EXPECT_TRUE(GetFileVersionInfoA(file, 0, size, block.data()));
        EXPECT_FALSE(GetFileVersionInfoA(file, 0, size - 1, block.data()));
        return block;
    }
    // The text of a string, "<none>" when the query fails.
    static std::string Query(const std::vector<char>& block, const char* path, UINT* length = nullptr)
    {
        LPVOID p = nullptr;
        UINT n = 99;
        if (!VerQueryValueA(block.data(), path, &p, &n))
            return "<none>";
        if (length)
            *length = n;
        return static_cast<const char*>(p);
    }
};

TEST_F(VersionBlock, StringsAndTranslationOfAFixture)
{
    std::vector<char> block = Block("T:\\complete.bin"); // a broken marker comes first
    ASSERT_FALSE(block.empty());
    LPVOID p = nullptr;
    UINT n = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &p, &n));
    ASSERT_EQ(n, 4u);
    const auto* t = static_cast<const unsigned char*>(p);
    EXPECT_EQ(t[0] | t[1] << 8, 0x0411);
    EXPECT_EQ(t[2] | t[3] << 8, 0x03A4);

    UINT length = 0;
    EXPECT_EQ(Query(block, "\\StringFileInfo\\041103A4\\FileDescription", &length), "Vorenta Glimmerpress");
    EXPECT_EQ(length, 21u); // with the zero
    EXPECT_EQ(Query(block, "\\stringfileinfo\\041103a4\\productversion"), "2, 2, 2, 1");
    EXPECT_EQ(Query(block, "\\StringFileInfo\\041103A4\\LegalCopyright"), "Copyright (C) Vorenta");
    EXPECT_EQ(Query(block, "\\StringFileInfo\\041103A4\\InternalName"), "Quorvane");
    EXPECT_EQ(Query(block, "\\StringFileInfo\\041103A4\\Comments"), "<none>");
    EXPECT_EQ(Query(block, "\\StringFileInfo\\040904E4\\InternalName"), "<none>");
    EXPECT_EQ(Query(block, "\\StringFileInfo\\041103A4"), "<none>");
}

TEST_F(VersionBlock, MissingEmptyAndAbsentStrings)
{
    UINT length = 99;
    EXPECT_EQ(Query(Block("T:\\empty-copyright.bin"), "\\StringFileInfo\\041103A4\\LegalCopyright", &length), "");
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(Query(Block("T:\\no-copyright.bin"), "\\StringFileInfo\\041103A4\\LegalCopyright"), "<none>");
    EXPECT_EQ(Query(Block("T:\\other-language.bin"), "\\StringFileInfo\\040904E4\\InternalName"), "Quorvane");
    for (const char* file : {"T:\\no-block.bin", "T:\\missing.bin", "T:\\", "relative.bin", "Q:\\x.bin"}) {
        DWORD handle = 0;
        EXPECT_EQ(GetFileVersionInfoSizeA(file, &handle), 0u) << file;
    }
}

TEST_F(VersionBlock, TheProgramsOwnBlockIsFoundInItsFile)
{
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
    std::vector<char> block = Block(path);
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(Query(block, "\\StringFileInfo\\041103A4\\FileDescription"), "Vorenta Glimmerpress");
    EXPECT_EQ(Query(block, "\\StringFileInfo\\041103A4\\InternalName"), "Quorvane");
    EXPECT_EQ(Query(block, "\\StringFileInfo\\041103A4\\ProductVersion").substr(0, 2), "1,");
    EXPECT_NE(Query(block, "\\StringFileInfo\\041103A4\\LegalCopyright"), "<none>");
}

} // namespace
