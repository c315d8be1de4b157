/*
 * Tests named mutexes and the runtime folder they live in, through the Win32-style calls. Each
 * test first makes a RuntimeFolder, which points GLIMMERPRESS_RUNTIME_DIR at the program's shared
 * runtime folder before any call looks it up. The mutex tests check three things: a name lasts
 * while any handle in this or another process holds it, ownership counts recursive waits per
 * thread, and a killed holder leaves nothing behind. The folder tests check its permission rule,
 * that it is chosen only once, and how object names are escaped.
 */
#include "platform/win32/mutex.h"
#include "platform/win32/runtime.h"

#include "platform/win32/process_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace {

using testproc::Child;
using testproc::RuntimeFolder;

TEST(NamedMutex, ExistsWhileAnyHandleIsOpenInThisProcess)
{
    RuntimeFolder folder;
    // Before any handle exists, opening fails with ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Guard"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    HKOBJECT first = CreateMutexA(nullptr, FALSE, "Guard");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HKOBJECT second = CreateMutexA(nullptr, FALSE, "Guard");
    ASSERT_NE(second, nullptr);
    // A second create on a taken name still returns a handle, and reports the clash only through
    // ERROR_ALREADY_EXISTS.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    HKOBJECT opened = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Guard");
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "guard"), nullptr) << "names keep their case";

    CloseHandle(first);
    CloseHandle(second);
    HKOBJECT stillThere = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Guard");
    EXPECT_NE(stillThere, nullptr) << "one handle still open";
    CloseHandle(stillThere);
    CloseHandle(opened);
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Guard"), nullptr);
}

TEST(NamedMutex, SeenAcrossProcessesAndGoneWhenTheHolderIsKilled)
{
    RuntimeFolder folder;
    // The helper creates the mutex under a name with blanks, a backslash and dots, then writes
    // "existed=0" to the ready file; waiting on that file keeps the test from opening the name
    // before the child made it.
    Child holder({GP_IPC_HELPER, "mutex", "Name with blanks\\and.dots", folder.File("ready")});
    ASSERT_EQ(testproc::WaitForFile(folder.File("ready")), "existed=0");

    HKOBJECT seen = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Name with blanks\\and.dots");
    EXPECT_NE(seen, nullptr);
    CloseHandle(seen);
    HKOBJECT made = CreateMutexA(nullptr, FALSE, "Name with blanks\\and.dots");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(made);

    // KillNow sends SIGKILL and reaps the child, so the child never closes its handle itself.
    holder.KillNow();
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Name with blanks\\and.dots"), nullptr);
    made = CreateMutexA(nullptr, FALSE, "Name with blanks\\and.dots");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "a killed holder leaves nothing that counts";
    CloseHandle(made);
}

TEST(NamedMutex, OwnershipIsRecursivePerThreadAndExcludesOthers)
{
    RuntimeFolder folder;
    HKOBJECT mutex = CreateMutexA(nullptr, FALSE, "Owned");
    HKOBJECT other = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Owned");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(ReleaseMutex(mutex), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    ASSERT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    // This succeeds at once because this thread already owns the mutex, which raises its ownership
    // count to two.
    ASSERT_EQ(WaitForSingleObject(other, 0), WAIT_OBJECT_0) << "the same mutex through another handle";
    DWORD fromThread = WAIT_FAILED;
    std::thread([&] { fromThread = WaitForSingleObject(mutex, 50); }).join();
    EXPECT_EQ(fromThread, WAIT_TIMEOUT);

    // One release through `other` brings the count down to one, so another thread still times out.
    EXPECT_TRUE(ReleaseMutex(other));
    std::thread([&] { fromThread = WaitForSingleObject(mutex, 50); }).join();
    EXPECT_EQ(fromThread, WAIT_TIMEOUT) << "still owned once";
    EXPECT_TRUE(ReleaseMutex(mutex));
    std::thread([&] {
        fromThread = WaitForSingleObject(mutex, 1000);
        // The thread releases what it acquired, so the mutex is not left owned by a thread that
        // has ended.
        ReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(fromThread, WAIT_OBJECT_0);
    CloseHandle(other);
    CloseHandle(mutex);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

TEST(RuntimeFolder, RefusesAFolderOthersCanEnter)
{
    RuntimeFolder folder;
    ASSERT_EQ(w32::RuntimeDirectory(), folder.dir);
    struct stat st{};
    ASSERT_EQ(stat(folder.dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Once group and others can enter the folder, RuntimeDirectory gives "" and calls that need
    // the folder fail, down to NextSerial giving 0.
    chmod(folder.dir.c_str(), 0755);
    EXPECT_EQ(w32::RuntimeDirectory(), "");
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Any"), nullptr);
    EXPECT_EQ(w32::NextSerial(), 0u);
    chmod(folder.dir.c_str(), 0700); // the folder serves the program's other tests
}

// What the folder was chosen from (here the environment; the machine's name likewise) may change while the
// process runs: it keeps the folder it chose, where every other process it met still looks.
TEST(RuntimeFolder, IsChosenOnceForTheLifeOfTheProcess)
{
    RuntimeFolder folder;
    ASSERT_EQ(w32::RuntimeDirectory(), folder.dir);
    setenv("GLIMMERPRESS_RUNTIME_DIR", folder.File("elsewhere").c_str(), 1);
    EXPECT_EQ(w32::RuntimeDirectory(), folder.dir);
    EXPECT_EQ(w32::RuntimeDirectoryProblem(), "");
    // Setting the variable back leaves later tests in this process where they began.
    setenv("GLIMMERPRESS_RUNTIME_DIR", folder.dir.c_str(), 1);
}

TEST(RuntimeFolder, EscapedNamesStayDistinctAndShort)
{
    EXPECT_EQ(w32::EscapeObjectName("name_exe-1"), "name_exe-1");
    EXPECT_EQ(w32::EscapeObjectName("a b/\x82\xa0"), "a%20b%2F%82%A0");
    // These two 300-byte names differ only in their last byte; the escaped forms stay within 160
    // bytes yet still differ.
    std::string longA(300, 'a'), longB = longA;
    longB[299] = 'b';
    EXPECT_LE(w32::EscapeObjectName(longA).size(), 160u);
    EXPECT_NE(w32::EscapeObjectName(longA), w32::EscapeObjectName(longB));
}

} // namespace
