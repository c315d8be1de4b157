#include "lib/SharedMem.h"
#include "ui/services/Interproc.h"

#include "platform/win32/process_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testproc::Child;
using testproc::RuntimeFolder;

int RunSender(const std::vector<std::string>& names)
{
    std::vector<std::string> arguments{GP_INTERPROC_HELPER, "sender"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    Child sender(arguments);
    return sender.Wait(20000);
}

TEST(Interproc, SecondStartHandsItsSortedNamesToTheRunningInstanceAndEnds)
{
    RuntimeFolder folder;
    Child first({GP_INTERPROC_HELPER, "receiver", folder.File("ready"), folder.File("log")});
    ASSERT_NE(testproc::WaitForFile(folder.File("ready")), "");

    // The longer name goes first, so the second block still holds its tail behind the shorter name.
    // Its command line names the files; the layer gives them as drive-letter names (Z: is the root).
    EXPECT_EQ(RunSender({"/p/b.jpg", "/p/a rather long name.jpg"}), 0);
    const std::string log = "restored\nopen Z:\\p\\a rather long name.jpg\nopen Z:\\p\\b.jpg\n";
    EXPECT_EQ(testproc::WaitForFile(folder.File("log")), log);

    EXPECT_EQ(RunSender({}), 0) << "without names it only brings the window forward";
    EXPECT_EQ(testproc::WaitForFile(folder.File("log")), log);

    // A name longer than a file name may be is left out; the others still go.
    EXPECT_EQ(RunSender({"/p/" + std::string(300, 'x') + ".jpg", "/p/c.jpg"}), 0);
    EXPECT_EQ(testproc::WaitForFile(folder.File("log")), log + "open Z:\\p\\c.jpg\n");
}

TEST(Interproc, ReceivedNameEndsAtTheFirstZeroInsideTheBlock)
{
    RuntimeFolder folder;
    const HWND window = 0x4242;
    char blockName[260];
    _TK::ASharedMem<unsigned char>::BlockName(window, blockName);
    struct Case {
        std::string data;
        std::string expected;
    } cases[] = {
        {std::string("C:\\a.jpg\0tail", 13), "C:\\a.jpg"},
        {std::string(260, 'x'), ""},
        {std::string("\0C:\\b.jpg", 9), ""},
    };
    for (const Case& c : cases) {
        using Block = _TK::ASharedMem<unsigned char>;
        HKOBJECT mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                              static_cast<DWORD>(Block::headerSize + c.data.size()), blockName);
        auto* view = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
        ASSERT_NE(view, nullptr);
        // A sender holds it and offers its data.
        const _TK::ASharedBlockHeader header{1, static_cast<uint32_t>(c.data.size()), Block::OfferWord(1, Block::offered)};
        std::memcpy(view, &header, sizeof header);
        std::memcpy(view + Block::headerSize, c.data.data(), c.data.size());
        EXPECT_STREQ(ReceiveFileName(window).CStr(), c.expected.c_str());
        UnmapViewOfFile(view);
        CloseHandle(mapping);
    }
    EXPECT_TRUE(ReceiveFileName(window).Empty()) << "nobody holds a block";
}

} // namespace
