#include "platform/win32/module.h"
#include "platform/win32/drives.h"
#include "platform/win32/version.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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

// The test program's own block, written into files of this test at chosen offsets.
class VersionBlockInAFile : public VersionBlock {
protected:
    void SetUp() override
    {
        char path[MAX_PATH];
        ASSERT_GT(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
        own_ = Block(path);
        ASSERT_FALSE(own_.empty());
        char pattern[] = "/tmp/gp-version-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ::setenv("GLIMMERPRESS_DRIVES", ("T=" + dir_).c_str(), 1);
        w32::ReloadDriveTable();
    }
    void TearDown() override
    {
        VersionBlock::TearDown();
        std::filesystem::remove_all(dir_);
    }
    // T:\f.bin of the given size, zero but for the block at `at` and a chance match of its marker (a
    // marker with an impossible size) just before it.
    void WriteFile(off_t size, off_t at) const
    {
        const int fd = ::open((dir_ + "/f.bin").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        if (at >= 24) {
            std::vector<char> chance(own_.begin(), own_.begin() + 20);
            chance[19] = '\x7f';
            ASSERT_EQ(::pwrite(fd, chance.data(), chance.size(), at - 24), ssize_t(chance.size()));
        }
        ASSERT_EQ(::pwrite(fd, own_.data(), own_.size(), at), ssize_t(own_.size()));
        ::close(fd);
    }

    std::vector<char> own_;
    std::string dir_;
};

// The file is read in parts: a block is found whole wherever it lies, across the seams between the
// parts too (the offsets sweep the neighbourhood of multiples of 64 KiB and of the largest block).
TEST_F(VersionBlockInAFile, IsFoundWhereverItLies)
{
    constexpr off_t kSize = 448 * 1024;
    const off_t n = off_t(own_.size());
    std::vector<off_t> offsets{0, 24, kSize - n};
    // The block just before a seam, across it (its marker too), and just after it.
    for (off_t unit : {off_t(65536), off_t(65536 + 20)})
        for (off_t k = 1; k <= 6; ++k)
            for (off_t d : {-n - 1, -n, -n + 1, -n / 2, off_t(-8), off_t(-1), off_t(0), off_t(1)})
                offsets.push_back(k * unit + d);
    for (off_t at : offsets) {
        WriteFile(kSize, at);
        ASSERT_EQ(Block("T:\\f.bin"), own_) << "at " << at;
    }
}

// A program file far larger than the address space left (a build with debugging information, read when
// memory is spent) is read all the same: it is never mapped whole.
TEST_F(VersionBlockInAFile, IsFoundInAFileLargerThanTheAddressSpaceLeft)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
    constexpr off_t kSize = off_t(64) << 20;
    for (off_t at : {off_t(0), kSize / 2 + 3, kSize - off_t(own_.size())}) {
        WriteFile(kSize, at);
        const int result = RunInChild(
            [this] {
                if (!LimitAddressSpace(std::size_t(8) << 20))
                    return 2;
                DWORD handle = 0;
                const DWORD size = GetFileVersionInfoSizeA("T:\\f.bin", &handle);
                std::vector<char> block(size);
                if (size == 0 || !GetFileVersionInfoA("T:\\f.bin", handle, size, block.data()))
                    return 3;
                return block == own_ ? 0 : 4;
            },
            30000);
        EXPECT_EQ(result, 0) << "at " << at << "; 2: no limit, 3: not found, 4: another block";
    }
}

} // namespace
