/*
 * Checks the file layer's Windows calls on drive T, a fresh folder per test from ATempDrive. Files
 * are written straight into that folder, then opened, shared, deleted, listed and resized through
 * the Windows calls, with sizes and contents read back by POSIX path where needed. Open fixes the
 * other CreateFileA arguments so each case shows only access, share mode and creation.
 */
#include "platform/win32/drives.h"
#include "platform/win32/file.h"

#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Drive T: is a fresh folder; Z: is not mapped, so nothing outside it can be reached.
class FileLayer : public ::testing::Test {
protected:
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root + "/" + rel) << text; }
    ATempDrive drive{"gp-file"};
    // root is declared after drive, so it is initialised from a drive that already exists.
    const std::string root = drive.Root();
};

HANDLE Open(const char* name, DWORD access, DWORD share, DWORD creation)
{
    return CreateFileA(name, access, share, nullptr, creation, FILE_ATTRIBUTE_ARCHIVE, nullptr);
}

TEST_F(FileLayer, SharingBetweenHandles)
{
    Write("a", "0123456789");
    // A share of 3 is FILE_SHARE_READ | FILE_SHARE_WRITE; in the last case the first handle shares
    // nothing, so the second fails whatever it shares.
    struct Case {
        DWORD access1, share1, access2, share2;
        bool second;
    } cases[] = {
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false}, // the reader shares no writing
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {GENERIC_READ | GENERIC_WRITE, 3, GENERIC_READ | GENERIC_WRITE, 3, true},
        {GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
    };
    // The first handle stays open while the second is tried, and a refusal must report a sharing
    // violation, not another error.
    for (const Case& c : cases) {
        HANDLE first = Open("T:\\a", c.access1, c.share1, OPEN_EXISTING);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = Open("T:\\a", c.access2, c.share2, OPEN_EXISTING);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.second);
        if (second != INVALID_HANDLE_VALUE)
            CloseHandle(second);
        else
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        EXPECT_FALSE(DeleteFileA("T:\\a")); // open files are not deleted
        CloseHandle(first);
    }
    // A refused CREATE_ALWAYS leaves the contents alone.
    HANDLE reader = Open("T:\\a", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_EQ(Open("T:\\a", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    EXPECT_EQ(fs::file_size(root + "/a"), 10u);
}

TEST_F(FileLayer, SharingAcrossProcesses)
{
    HANDLE h = Open("T:\\x", GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The child opens the same file while the parent holds it unshared; its exit status carries
    // the result back.
    pid_t child = fork();
    if (child == 0) {
        HANDLE other = Open("T:\\x", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
        _exit(other == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    CloseHandle(h);
}

TEST_F(FileLayer, ReadOnlyHoldsEvenForRoot)
{
    Write("r", "keep");
    ASSERT_TRUE(SetFileAttributesA("T:\\r", FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(GetFileAttributesA("T:\\r") & FILE_ATTRIBUTE_READONLY);
    // Read-only blocks opening for writing, truncating and deleting, the last with
    // ERROR_ACCESS_DENIED, while reading stays allowed.
    EXPECT_EQ(Open("T:\\r", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open("T:\\r", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA("T:\\r"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HANDLE h = Open("T:\\r", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // Replacing the attributes with archive alone clears read-only, after which deletion succeeds.
    ASSERT_TRUE(SetFileAttributesA("T:\\r", FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_TRUE(DeleteFileA("T:\\r"));
}

TEST_F(FileLayer, DirectoriesAndLinks)
{
    fs::create_directories(root + "/d/inner");
    fs::create_directories(root + "/outside");
    Write("outside/precious", "x");
    fs::create_directory_symlink(root + "/outside", root + "/d/link");
    // A folder cannot be opened as a file or removed with DeleteFileA, and RemoveDirectoryA
    // refuses it while it holds entries.
    EXPECT_EQ(Open("T:\\d", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA("T:\\d\\inner"));
    EXPECT_FALSE(RemoveDirectoryA("T:\\d")); // not empty
    // The link is reported as a reparse point only, not as a folder, though it points at one.
    EXPECT_EQ(GetFileAttributesA("T:\\d\\link"), FILE_ATTRIBUTE_REPARSE_POINT);

    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("T:\\d\\*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int seen = 0;
    do {
        std::string name = data.cFileName;
        if (name == "inner") {
            EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
            ++seen;
        } else if (name == "link") {
            EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
            ++seen;
        }
    } while (FindNextFileA(find, &data));
    // The loop ends when FindNextFileA fails, and that failure must be the end of the listing.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(find);
    EXPECT_EQ(seen, 2);

    EXPECT_TRUE(DeleteFileA("T:\\d\\link")); // the link goes, its target stays
    EXPECT_TRUE(fs::exists(root + "/outside/precious"));
}

TEST_F(FileLayer, PointerSizeAndEnd)
{
    HANDLE h = Open("T:\\f", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SetFilePointer(h, 5000, nullptr, FILE_BEGIN), 5000u);
    EXPECT_TRUE(SetEndOfFile(h));
    // high starts at 7 so the check shows GetFileSize wrote the upper half.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 5000u);
    EXPECT_EQ(high, 0u);
    struct stat st;
    ASSERT_EQ(stat((root + "/f").c_str(), &st), 0);
    EXPECT_GE(st.st_blocks * 512, 5000); // reserved, not a hole
    // From position 5000, -6000 would land before the start, so the move is refused.
    EXPECT_EQ(SetFilePointer(h, -6000, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    // FILE_END counts from size 5000, so -10 lands at 4990 and SetEndOfFile shortens the file
    // there.
    EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_END), 4990u);
    EXPECT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 4990u);
    CloseHandle(h);
}

TEST(FileTime, CivilDates)
{
    struct Case {
        // Ticks are 100-nanosecond units since 1601-01-01, a Monday; weekday counts from Sunday as
        // 0.
        std::uint64_t ticks;
        WORD year, month, day, weekday, hour, minute, second, ms;
    } cases[] = {
        {0, 1601, 1, 1, 1, 0, 0, 0, 0},
        {116444736000000000ull, 1970, 1, 1, 4, 0, 0, 0, 0},
        {116444736000000000ull + (951827696ull * 1000 + 789) * 10000, 2000, 2, 29, 2, 12, 34, 56, 789},
    };
    // 116444736000000000 ticks reach 1970-01-01, a Thursday; the last row adds 951827696 seconds
    // and 789 ms at 10000 ticks a millisecond, reaching Tuesday 29 February 2000.
    for (const Case& c : cases) {
        FILETIME ft{DWORD(c.ticks), DWORD(c.ticks >> 32)};
        SYSTEMTIME st;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        EXPECT_EQ(st.wYear, c.year);
        EXPECT_EQ(st.wMonth, c.month);
        EXPECT_EQ(st.wDay, c.day);
        EXPECT_EQ(st.wDayOfWeek, c.weekday);
        EXPECT_EQ(st.wHour, c.hour);
        EXPECT_EQ(st.wMinute, c.minute);
        EXPECT_EQ(st.wSecond, c.second);
        EXPECT_EQ(st.wMilliseconds, c.ms);
    }
}

} // namespace
