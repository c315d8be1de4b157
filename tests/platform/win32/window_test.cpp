/*
 * Tests the emulated window list: windows registered in this process and a helper process's window
 * appear in EnumWindows. They answer class-name, owner, iconic and foreground queries, and take
 * SendMessageA calls. TestWindow records every message it gets, so a test can check what reached
 * it. StartWindow launches the helper and reads its handle from the ready file. Each test
 * unregisters or ends its windows, since other tests compare the whole list exactly.
 */
#include "platform/win32/message.h"
#include "platform/win32/window.h"

#include "platform/win32/process_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using testproc::Child;
using testproc::RuntimeFolder;

class TestWindow : public w32::WindowTarget {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        received.push_back({window, message, wParam, lParam});
        // Message 0x8103 answers lParam + 1000, so a reply built on a nested send can be told
        // apart; every other message answers 7.
        return message == 0x8103 ? lParam + 1000 : 7;
    }
    struct Message {
        HWND window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> received;
};

std::vector<HWND> AllWindows()
{
    std::vector<HWND> found;
    // A lambda without captures converts to the callback pointer, so the vector travels through
    // the LPARAM instead.
    EnumWindows([](HWND window, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Starts the helper's window and returns its handle (0 when it did not come up).
HWND StartWindow(Child*& child, RuntimeFolder& folder, const char* className, HWND owner, const char* flags)
{
    char ownerText[16];
    // The owner goes to the helper as hexadecimal text: 0x1A2B becomes "1A2B".
    std::snprintf(ownerText, sizeof ownerText, "%X", static_cast<unsigned>(owner));
    // Allocated with new, and the caller takes ownership; the tests wrap it in a unique_ptr right
    // after.
    child = new Child({GP_IPC_HELPER, "window", className, ownerText, flags, folder.File("ready"), folder.File("log")});
    std::string text = testproc::WaitForFile(folder.File("ready"));
    // The ready file holds the helper's handle in hexadecimal; empty text yields 0.
    return text.empty() ? 0 : static_cast<HWND>(std::strtoul(text.c_str(), nullptr, 16));
}

TEST(Windows, OwnWindowsAreListedAndCalledDirectly)
{
    RuntimeFolder folder;
    TestWindow owner, form;
    HWND ownerHandle = w32::RegisterWindow("TApplication", 0, &owner);
    HWND formHandle = w32::RegisterWindow("TFormQuorvane", ownerHandle, &form);
    ASSERT_NE(ownerHandle, 0u);
    ASSERT_NE(formHandle, 0u);
    EXPECT_NE(ownerHandle, formHandle);
    EXPECT_GE(w32::MessageSocket(), 0);

    EXPECT_EQ(AllWindows(), (std::vector<HWND>{formHandle, ownerHandle})) << "the newest first";
    w32::NoteWindowActivated(ownerHandle);
    // Activating a window moves it to the front of the list.
    EXPECT_EQ(AllWindows(), (std::vector<HWND>{ownerHandle, formHandle}));

    char name[8];
    // The count is the characters copied: 7 for an 8-byte buffer, with one byte left for the
    // terminator.
    EXPECT_EQ(GetClassNameA(formHandle, name, sizeof name), 7);
    EXPECT_STREQ(name, "TFormQu") << "cut to the buffer";
    EXPECT_EQ(GetWindow(formHandle, GW_OWNER), ownerHandle);
    EXPECT_EQ(GetWindow(ownerHandle, GW_OWNER), 0u);

    EXPECT_EQ(SendMessageA(formHandle, 0x9000, 0, static_cast<LPARAM>(formHandle)), 7);
    ASSERT_EQ(form.received.size(), 1u);
    EXPECT_EQ(form.received[0].message, 0x9000u);
    EXPECT_EQ(form.received[0].lParam, static_cast<LPARAM>(formHandle));

    w32::UnregisterWindow(formHandle);
    EXPECT_EQ(AllWindows(), std::vector<HWND>{ownerHandle});
    EXPECT_FALSE(IsWindow(formHandle));
    // A send to an unregistered handle returns 0 and sets ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_EQ(SendMessageA(formHandle, 0x9000, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    w32::UnregisterWindow(ownerHandle);
}

TEST(Windows, AnotherProcessesWindowIsListedRestoredAndAnswers)
{
    RuntimeFolder folder;
    TestWindow mine;
    HWND mineHandle = w32::RegisterWindow("TTest", 0, &mine);
    Child* child = nullptr;
    HWND theirs = StartWindow(child, folder, "TFormQuorvane", 0x1A2B, "m");
    std::unique_ptr<Child> holder(child);
    ASSERT_NE(theirs, 0u);

    std::vector<HWND> all = AllWindows();
    // Exactly two windows: the helper's is the newest, so it comes first.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], theirs);
    char name[64];
    EXPECT_EQ(GetClassNameA(theirs, name, sizeof name), 13);
    EXPECT_STREQ(name, "TFormQuorvane");
    // The owner needs to be no real window; it is only passed through as given.
    EXPECT_EQ(GetWindow(theirs, GW_OWNER), 0x1A2Bu);

    EXPECT_TRUE(IsIconic(theirs));
    EXPECT_TRUE(ShowWindow(theirs, SW_RESTORE));
    EXPECT_FALSE(IsIconic(theirs));
    EXPECT_TRUE(SetForegroundWindow(theirs));

    EXPECT_EQ(SendMessageA(theirs, 0x8101, 0, 21), 42);
    // Their procedure sends back to us while we wait: we serve it, nobody locks up.
    EXPECT_EQ(SendMessageA(theirs, 0x8102, mineHandle, 5), 1006);
    // Only the nested 0x8103 reached TestWindow, and it was served during the outer send.
    ASSERT_EQ(mine.received.size(), 1u);
    EXPECT_EQ(mine.received[0].message, 0x8103u);

    // WM_CLOSE (0x10) makes the helper exit, which Wait checks as status 0.
    EXPECT_EQ(SendMessageA(theirs, 0x10, 0, 0), 0);
    EXPECT_EQ(holder->Wait(), 0);
    holder.reset();
    EXPECT_EQ(AllWindows(), std::vector<HWND>{mineHandle});
    // The helper logs one line per message, in order: the message in hexadecimal, then wParam and
    // lParam in decimal.
    EXPECT_EQ(testproc::WaitForFile(folder.File("log")), "8101 0 21\n8102 " + std::to_string(mineHandle) + " 5\n10 0 0\n");
    w32::UnregisterWindow(mineHandle);
}

TEST(Windows, KilledProcessesWindowsVanish)
{
    RuntimeFolder folder;
    Child* child = nullptr;
    HWND theirs = StartWindow(child, folder, "TFormQuorvane", 0, "-");
    std::unique_ptr<Child> holder(child);
    ASSERT_NE(theirs, 0u);
    EXPECT_EQ(AllWindows(), std::vector<HWND>{theirs});
    // A killed helper cannot unregister, yet its window must leave the list, and sends to it must
    // return 0.
    holder->KillNow();
    EXPECT_TRUE(AllWindows().empty());
    EXPECT_EQ(SendMessageA(theirs, 0x8101, 0, 1), 0);
    EXPECT_FALSE(IsWindow(theirs));
}

TEST(Windows, AHungReceiverCostsOneTimeOut)
{
    RuntimeFolder folder;
    Child* child = nullptr;
    HWND theirs = StartWindow(child, folder, "TFormQuorvane", 0, "h");
    std::unique_ptr<Child> holder(child);
    ASSERT_NE(theirs, 0u);
    // The send timeout is shared state, so it is saved here and restored at the end of the test.
    DWORD saved = w32::SendTimeout();
    w32::SetSendTimeout(2500);

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendMessageA(theirs, 0x8100, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    auto first = std::chrono::steady_clock::now() - start;
    // 2400 ms leaves 100 ms of slack below the 2500 ms timeout.
    EXPECT_GE(first, std::chrono::milliseconds(2400));
    start = std::chrono::steady_clock::now();
    // A second send to the same hung window must fail sooner than the first, full wait.
    EXPECT_EQ(SendMessageA(theirs, 0x8101, 0, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, first) << "a window known to hang gets a short wait";
    w32::SetSendTimeout(saved);
}

} // namespace
