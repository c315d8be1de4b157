#include "lib/EnsureUniqueProcess.h"
#include "lib/Mutex.h"
#include "lib/SharedMem.h"
#include "platform/win32/module.h"
#include "platform/win32/window.h"

#include "platform/win32/process_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace {

using testproc::Child;
using testproc::RuntimeFolder;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct Receiver {
    Receiver(RuntimeFolder& folder, const char* flags)
        : folder(folder), child({GP_HANDOVER_HELPER, "receiver", folder.File("ready"), folder.File("log"), flags})
    {
        std::istringstream in(testproc::WaitForFile(folder.File("ready")));
        in >> std::hex >> owner >> main;
    }
    std::vector<std::string> Log() { return Lines(testproc::WaitForFile(folder.File("log"))); }
    RuntimeFolder& folder;
    Child child;
    HWND owner = 0;
    HWND main = 0;
};

int RunSender(const std::vector<std::string>& names)
{
    std::vector<std::string> arguments{GP_HANDOVER_HELPER, "sender"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    Child sender(arguments);
    return sender.Wait(20000);
}

TEST(Handover, SecondStartRestoresTheOwnersFirstAndHandsItsNamesOverInOrder)
{
    RuntimeFolder folder;
    Receiver first(folder, "-");
    ASSERT_NE(first.main, 0u);

    EXPECT_EQ(RunSender({"C:\\p\\a long name.jpg", "C:\\p\\b.jpg", "", "D:\\c.bmp"}), 0) << "not unique";
    char owner[16], main[16];
    std::snprintf(owner, sizeof owner, "%X", static_cast<unsigned>(first.owner));
    std::snprintf(main, sizeof main, "%X", static_cast<unsigned>(first.main));
    EXPECT_EQ(first.Log(), (std::vector<std::string>{
                               std::string("show ") + owner + " 9", std::string("front ") + owner,
                               std::string("show ") + main + " 9", std::string("front ") + main,
                               "name C:\\p\\a long name.jpg", "name C:\\p\\b.jpg", "name ", "name D:\\c.bmp"}));

    char blockName[260];
    _TK::ASharedMem<unsigned char>::BlockName(first.main, blockName);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, blockName), nullptr) << "the block went with the sender";
}

TEST(Handover, TwoSecondStartsAtOnceLoseNoName)
{
    RuntimeFolder folder;
    Receiver first(folder, "s");
    ASSERT_NE(first.main, 0u);
    std::vector<std::string> a, b;
    for (int i = 0; i < 15; ++i) {
        a.push_back("A:\\" + std::to_string(i));
        b.push_back("B:\\" + std::to_string(i));
    }
    int statusA = -2, statusB = -2;
    std::thread runA([&] { statusA = RunSender(a); });
    std::thread runB([&] { statusB = RunSender(b); });
    runA.join();
    runB.join();
    EXPECT_EQ(statusA, 0);
    EXPECT_EQ(statusB, 0);

    std::vector<std::string> gotA, gotB;
    for (const std::string& line : first.Log()) {
        if (line.rfind("name A", 0) == 0)
            gotA.push_back(line.substr(5));
        else if (line.rfind("name B", 0) == 0)
            gotB.push_back(line.substr(5));
        else
            EXPECT_TRUE(line.rfind("show", 0) == 0 || line.rfind("front", 0) == 0) << line;
    }
    EXPECT_EQ(gotA, a);
    EXPECT_EQ(gotB, b);
}

TEST(Handover, AKilledFirstInstanceLeavesNothingBehind)
{
    RuntimeFolder folder;
    HWND main = 0;
    {
        Receiver first(folder, "-");
        main = first.main;
        ASSERT_NE(main, 0u);
        first.child.KillNow();
    }
    // Final, so that deleting it is plainly deleting this type (the guard's destructor is not virtual).
    struct Guard final : _TK::AEnsureUniqueProcess {
        using AEnsureUniqueProcess::AEnsureUniqueProcess;
    };
    auto guard = std::make_unique<Guard>("TFormQuorvane");
    EXPECT_TRUE(guard->IsUnique());
    // This process holds the guard now but has no window of the class: a further start waits for one, and
    // runs as the only instance once the guard is given up.
    Child further({GP_HANDOVER_HELPER, "sender", "C:\\x.jpg"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(waitpid(further.pid, &status, WNOHANG), 0) << "it waits while the guard is held";
    guard.reset();
    EXPECT_EQ(further.Wait(20000), 1);
    _TK::_CVec<unsigned char> bytes;
    EXPECT_FALSE(ReceiveSharedBlock(main, bytes));
}

std::string EntryFile(const RuntimeFolder& folder, HWND window)
{
    char name[16];
    std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(window));
    return folder.dir + "/windows/" + name;
}

// Whatever becomes of the first instance's window entry while it runs, a second start finds it (the
// first rewrites its entry when asked) and hands its name over.
TEST(Handover, ADamagedWindowEntryIsRewrittenByItsOwnerAndTheSecondStartStillHandsOver)
{
    RuntimeFolder folder;
    Receiver first(folder, "-");
    ASSERT_NE(first.main, 0u);
    const std::string entry = EntryFile(folder, first.main);
    ASSERT_TRUE(std::filesystem::exists(entry));
    const std::function<void()> damages[] = {
        [&] { std::ofstream(entry, std::ios::in | std::ios::trunc); },                    // emptied in place
        [&] { std::ofstream(entry, std::ios::in) << std::string(40, '\x5a'); },          // overwritten in place
        [&] { std::filesystem::remove(entry); },                                           // removed
        [&] { std::filesystem::remove(entry); std::ofstream(entry) << "GGPW junk"; },     // another file
    };
    for (size_t i = 0; i < std::size(damages); ++i) {
        SCOPED_TRACE(i);
        damages[i]();
        const std::string name = "C:\\after-damage-" + std::to_string(i) + ".jpg";
        EXPECT_EQ(RunSender({name}), 0) << "found the first instance";
        std::vector<std::string> names;
        for (const std::string& line : first.Log())
            if (line.rfind("name ", 0) == 0)
                names.push_back(line);
        EXPECT_EQ(names.empty() ? "" : names.back(), "name " + name);
        char className[32] = {};
        EXPECT_GT(GetClassNameA(first.main, className, sizeof className), 0);
        EXPECT_STREQ(className, "TFormQuorvane");
    }
}

// A first instance that holds the guard but cannot answer (stopped here) while its entry is damaged: the
// second start says so and ends after its wait rather than running beside it.
TEST(Handover, AnUnreachableFirstInstanceEndsTheSecondStartWithAMessage)
{
    RuntimeFolder folder;
    Receiver first(folder, "-");
    ASSERT_NE(first.main, 0u);
    std::filesystem::remove(EntryFile(folder, first.main));
    kill(first.child.pid, SIGSTOP);
    const std::string output = folder.File("output");
    const pid_t second = testproc::Start({GP_HANDOVER_HELPER, "sender", "C:\\lost.jpg"}, {{"GP_GUARD_WAIT_MS", "1500"}},
                                         [&](posix_spawn_file_actions_t& actions) {
                                             posix_spawn_file_actions_addopen(&actions, 2, output.c_str(),
                                                                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
                                         });
    const int status = testproc::WaitForExit(second, 20000);
    kill(first.child.pid, SIGCONT);
    EXPECT_EQ(status, 0) << "not unique";
    std::ifstream in(output);
    const std::string said((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(said.find("cannot be reached"), std::string::npos) << said;
    for (const std::string& line : first.Log())
        EXPECT_EQ(line.rfind("name ", 0), std::string::npos) << line;
}

TEST(SharedBlock, ReceivingWithoutASenderGivesNothingAndLeavesNoBlock)
{
    RuntimeFolder folder;
    _TK::_CVec<unsigned char> bytes(3, 7);
    EXPECT_FALSE(ReceiveSharedBlock(0x1A2B, bytes));
    EXPECT_EQ(bytes.size(), 3u);
    char name[260];
    _TK::ASharedMem<unsigned char>::BlockName(0x1A2B, name);
    EXPECT_STREQ(name, "VorentaInterProcMem00001A2B");
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, name), nullptr);
}

// A block that another party made and holds: users 1, the given size field, the given data.
struct ForeignBlock {
    ForeignBlock(HWND window, DWORD mappingData, uint32_t sizeField, const char* data)
    {
        char name[260];
        _TK::ASharedMem<unsigned char>::BlockName(window, name);
        mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, mappingData + 8, name);
        view = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
        uint32_t header[2] = {1, sizeField};
        std::memcpy(view, header, 8);
        std::memcpy(view + 8, data, std::min<size_t>(std::strlen(data), mappingData));
    }
    ~ForeignBlock()
    {
        UnmapViewOfFile(view);
        CloseHandle(mapping);
    }
    uint32_t Users() const { return reinterpret_cast<const uint32_t*>(view)[0]; }
    HKOBJECT mapping;
    unsigned char* view;
};

TEST(SharedBlock, ReceiverRefusesSizeFieldsBeyondTheBlockOrTheLimit)
{
    RuntimeFolder folder;
    struct Case {
        DWORD mappingData;
        uint32_t sizeField;
        bool accepted;
    } cases[] = {
        {16, 16, true},
        {16, 17, false},
        {16, 0xFFFFFFF8u, false},
        {maxSharedBlockData + 100, maxSharedBlockData, true},
        {maxSharedBlockData + 100, maxSharedBlockData + 1, false},
    };
    for (const Case& c : cases) {
        ForeignBlock block(0x77, c.mappingData, c.sizeField, "no zero byte in here");
        _TK::_CVec<unsigned char> bytes;
        EXPECT_EQ(ReceiveSharedBlock(0x77, bytes), c.accepted) << c.sizeField;
        if (c.accepted) {
            ASSERT_EQ(bytes.size(), c.sizeField);
            EXPECT_EQ(std::memcmp(bytes.data(), "no zero byte in ", 16), 0);
        }
        EXPECT_EQ(block.Users(), 1u) << "the receiver gives back its count";
    }
}

TEST(SharedBlock, ABlockLeftByAKilledSenderIsNotAHandOver)
{
    RuntimeFolder folder;
    pid_t sender = fork();
    if (sender == 0) {
        ForeignBlock* left = new ForeignBlock(0x99, 260, 260, "C:\\x.jpg");
        (void)left;
        _exit(0); // ends without closing: the block stays behind with users 1
    }
    ASSERT_EQ(testproc::WaitForExit(sender), 0);
    char name[260];
    _TK::ASharedMem<unsigned char>::BlockName(0x99, name);
    _TK::_CVec<unsigned char> bytes;
    EXPECT_FALSE(ReceiveSharedBlock(0x99, bytes));
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, name), nullptr);
}

TEST(SharedBlock, SenderNeverWritesPastABlockSomeoneElseMade)
{
    RuntimeFolder folder;
    ForeignBlock small(0x88, 300, 4, "keep");
    _TK::_CVec<unsigned char> bytes(260, 'x');
    EXPECT_EQ(SendSharedBlock(0x88, bytes), 0);
    EXPECT_EQ(std::memcmp(small.view + 8, "keep", 4), 0);
    EXPECT_EQ(small.view[12], 0);
    EXPECT_EQ(small.Users(), 1u);

    _TK::_CVec<unsigned char> four(4, 'y');
    EXPECT_EQ(SendSharedBlock(0x88, four), 0) << "no such window, but the data went in";
    EXPECT_EQ(std::memcmp(small.view + 8, "yyyy", 4), 0);
    EXPECT_EQ(small.Users(), 1u);
}

TEST(NamedMutexObject, NameRules)
{
    w32::OverrideModuleFileName("C:\\Tools\\my editor.exe");
    std::string longName(300, 'a');
    longName[258] = '.';
    longName[259] = '.';
    struct Case {
        std::string given;
        std::string expected;
    } cases[] = {
        {"", "my_editor_exe"},
        {"TFormQuorvane", "TFormQuorvane"},
        {"a\\b.c d", "a_b_c_d"},
        {longName, std::string(258, 'a') + "_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(_TK::AMutex::MutexName(AMString(c.given.c_str())).CStr()), c.expected) << c.given;
    w32::OverrideModuleFileName(nullptr);
}

TEST(NamedMutexObject, ExistedLockAndRelease)
{
    RuntimeFolder folder;
    auto first = std::make_unique<_TK::AMutex>(AMString("Guard name"));
    EXPECT_FALSE(first->Existed());
    EXPECT_STREQ(first->Name().CStr(), "Guard_name");
    {
        _TK::AMutex second(AMString("Guard name"));
        EXPECT_TRUE(second.Existed());
    }
    EXPECT_EQ(first->Unlock(), 0u);
    EXPECT_EQ(first->Lock(), 1u);
    EXPECT_EQ(first->Lock(), 2u);
    EXPECT_EQ(first->Unlock(), 1u);
    first.reset(); // releases the lock still counted
    _TK::AMutex again(AMString("Guard name"));
    EXPECT_FALSE(again.Existed());
    uint32_t fromThread = 0;
    std::thread([&] {
        _TK::AMutex other(AMString("Guard name"));
        fromThread = other.Lock();
    }).join();
    EXPECT_EQ(fromThread, 1u);
}

} // namespace
