#include "lib/EnsureUniqueProcess.h"
#include "lib/Mutex.h"
#include "lib/SharedMem.h"
#include "lib/SharedMem_testing.h"
#include "platform/win32/message.h"
#include "platform/win32/module.h"
#include "platform/win32/window.h"

#include "platform/win32/process_support.h"
#include "support/other_user.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace {

using testproc::Child;
using testproc::RuntimeFolder;
using Block = _TK::ASharedMem<unsigned char>;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct Receiver {
    Receiver(RuntimeFolder& folder, const char* flags, const std::map<std::string, std::string>& variables = {})
        : folder(folder),
          child({GP_HANDOVER_HELPER, "receiver", folder.File("ready"), folder.File("log"), flags}, variables)
    {
        std::istringstream in(testproc::WaitForFile(folder.File("ready")));
        in >> std::hex >> owner >> main;
    }
    std::vector<std::string> Log() { return Lines(testproc::WaitForFile(folder.File("log"))); }
    // The hand-overs logged, once there are that many (restore calls left out).
    std::vector<std::string> Received(size_t count)
    {
        std::vector<std::string> received;
        for (int i = 0; i < 2000 && received.size() < count; ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            received.clear();
            for (const std::string& line : Log())
                if (line.rfind("show", 0) != 0 && line.rfind("front", 0) != 0)
                    received.push_back(line);
        }
        return received;
    }
    // Whether the receiver holds a hand-over at the point its flags name (waits for it to get there).
    bool Holds() const { return !testproc::WaitForFile(folder.File("ready.held")).empty(); }
    void LetGo() const { std::ofstream(folder.File("ready.go")).flush(); }
    RuntimeFolder& folder;
    Child child;
    HWND owner = 0;
    HWND main = 0;
};

int RunSender(const std::vector<std::string>& names, const std::map<std::string, std::string>& variables = {})
{
    std::vector<std::string> arguments{GP_HANDOVER_HELPER, "sender"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    return testproc::WaitForExit(testproc::Start(arguments, variables), 20000);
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
    Block::BlockName(first.main, blockName);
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

// Serves this process's message socket until another process has asked something of it.
bool ServedARequest(int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd watch{w32::MessageSocket(), POLLIN, 0};
        if (poll(&watch, 1, 100) > 0 && w32::ServeMessages() > 0)
            return true;
    }
    return false;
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
    pid_t further = -1;
    {
        _TK::AEnsureUniqueProcess guard("TFormQuorvane");
        EXPECT_TRUE(guard.IsUnique());
        // This process holds the guard now but has no window of the class: a further start waits for one,
        // and runs as the only instance once the guard is given up.
        further = testproc::Start({GP_HANDOVER_HELPER, "sender", "C:\\x.jpg"});
        // Finding no window, it asks every process to repair its window entries, this one included.
        ASSERT_TRUE(w32::OpenMessageSocket());
        EXPECT_TRUE(ServedARequest(20000)) << "it waits while the guard is held";
        EXPECT_EQ(waitpid(further, nullptr, WNOHANG), 0) << "it waits while the guard is held";
    }
    EXPECT_EQ(testproc::WaitForExit(further, 20000), 1);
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
    EXPECT_EQ(status, 2) << "not unique, and nothing handed over";
    std::ifstream in(output);
    const std::string said((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(said.find("cannot be reached"), std::string::npos) << said;
    for (const std::string& line : first.Log())
        EXPECT_EQ(line.rfind("name ", 0), std::string::npos) << line;
}

// A name counts as handed over exactly when the receiver took it, whenever it answers: one that reads the
// block only after the sender gave up finds nothing, one that took the name but answers late has it.
TEST(Handover, ANameCountsAsHandedOverExactlyWhenTheReceiverTookIt)
{
    struct Case {
        const char* flags;
        int status;
        const char* logged;
    } cases[] = {
        {"w", 2, "nothing"},
        {"l", 0, "name C:\\late.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        RuntimeFolder folder;
        Receiver first(folder, c.flags);
        ASSERT_NE(first.main, 0u);
        EXPECT_EQ(RunSender({"C:\\late.jpg"}, {{"GP_GUARD_WAIT_MS", "1000"}}), c.status);
        EXPECT_TRUE(first.Holds());
        first.LetGo();
        EXPECT_EQ(first.Received(1), std::vector<std::string>{c.logged});
    }
}

// The entries of the user in the folders.
std::set<std::string> EntriesOf(uid_t user, const std::vector<std::string>& folders)
{
    std::set<std::string> found;
    for (const std::string& folder : folders) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
            struct stat st{};
            if (lstat(entry.path().c_str(), &st) == 0 && st.st_uid == user)
                found.insert(entry.path().string());
        }
    }
    return found;
}

// Names made for the test outside its own folder, removed however it ends.
struct AMadeNames {
    ~AMadeNames()
    {
        std::error_code ignored;
        for (const std::string& path : paths)
            std::filesystem::remove_all(path, ignored);
    }
    std::vector<std::string> paths;
};

// Another user makes names in the folders that every user can write (/dev/shm, the temporary folder):
// under the runtime folder's fallback before the user's first start (an empty file, a folder of theirs, a
// link to a folder of the user's), and under every name the user's processes show there during a
// hand-over, once it is over. The user's next start still hands its name over to the running instance,
// though the runtime folder has moved to a home of 150 bytes, where a socket's path is too long for its
// address; and where the fallback's name was taken, giving it back later does not part the user's
// processes. The temporary folder is one of the test's own (TMPDIR), so that no real user's name is touched.
TEST(Handover, NamesAnotherUserMakesInSharedFoldersStopNoHandOver)
{
    if (const std::string why = OtherUsersUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    enum class Taken { notUsed, file, folder, link };
    for (const Taken taken : {Taken::notUsed, Taken::file, Taken::folder, Taken::link}) {
        SCOPED_TRACE(testing::Message() << "the fallback's name: " << static_cast<int>(taken));
        RuntimeFolder folder;
        const std::string temporary = folder.File("tmp");
        ASSERT_TRUE(MakeSharedFolder(temporary));
        const std::string fallback = temporary + "/glimmerpress-" + std::to_string(kUserB);
        const std::vector<std::string> shared{"/dev/shm", "/tmp", temporary};
        const std::string home = folder.root + "/" + std::string(149 - folder.root.size(), 'h');
        // The victim's own folders; it writes its ready and log files beside them.
        ASSERT_EQ(chown(folder.root.c_str(), kUserB, kUserB), 0);
        ASSERT_EQ(chmod(folder.root.c_str(), 0755), 0); // the other user reaches the temporary folder in it
        for (const std::string& own : {home, folder.File("xdg"), folder.File("decoy")}) {
            ASSERT_TRUE(MakeOwnFolder(own, kUserB));
            ASSERT_EQ(chmod(own.c_str(), 0700), 0);
        }
        const std::map<std::string, std::string> victim{
            {"GP_HELPER_USER", std::to_string(kUserB)},
            {"GLIMMERPRESS_RUNTIME_DIR", ""},
            {"XDG_RUNTIME_DIR", taken == Taken::notUsed ? folder.File("xdg") : ""},
            {"XDG_CACHE_HOME", ""},
            {"HOME", home},
            {"TMPDIR", temporary},
        };
        ASSERT_EQ(RunAsUser(kUserA, [&] {
                      switch (taken) {
                      case Taken::notUsed:
                          return 0;
                      case Taken::file:
                          return close(open(fallback.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
                      case Taken::folder:
                          return mkdir(fallback.c_str(), 0700) | chmod(fallback.c_str(), 0777);
                      case Taken::link:
                          return symlink(folder.File("decoy").c_str(), fallback.c_str());
                      }
                      return 1;
                  }),
                  0);

        Receiver first(folder, "l", victim);
        ASSERT_NE(first.main, 0u) << "the victim's first start runs";
        const std::set<std::string> before = EntriesOf(kUserB, shared);
        const pid_t sender = testproc::Start({GP_HANDOVER_HELPER, "sender", "C:\\first.jpg"}, victim);
        ASSERT_TRUE(first.Holds());
        std::vector<std::string> shown;
        for (const std::string& name : EntriesOf(kUserB, shared))
            if (!before.count(name))
                shown.push_back(name);
        first.LetGo();
        EXPECT_EQ(testproc::WaitForExit(sender, 20000), 0);

        AMadeNames made{shown};
        EXPECT_EQ(RunAsUser(kUserA, [&] {
                      for (const std::string& name : shown)
                          close(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
                      return 0;
                  }),
                  0);
        EXPECT_EQ(RunSender({"C:\\second.jpg"}, victim), 0) << "handed over";
        std::vector<std::string> expected{"name C:\\first.jpg", "name C:\\second.jpg"};
        if (taken != Taken::notUsed) {
            std::filesystem::remove_all(fallback);
            EXPECT_EQ(RunSender({"C:\\third.jpg"}, victim), 0) << "the fallback's name given back parts nothing";
            expected.push_back("name C:\\third.jpg");
        }
        EXPECT_EQ(first.Received(expected.size()), expected);
    }
}

// The offer word of the window's block, 0 when there is none.
uint64_t OfferState(HWND window)
{
    char name[260];
    Block::BlockName(window, name);
    Block block(name);
    if (!block.Open())
        return 0;
    block.Map();
    return block.OfferState();
}

// The receiver is held after copying start A's name and before marking it taken; A gives up, and B writes
// its name over A's and offers it. A's copy is thrown away, B's name is opened and counts as handed over.
TEST(Handover, AReceiverHeldBetweenItsCopyAndItsMarkOpensOnlyNamesCountedAsTaken)
{
    RuntimeFolder folder;
    Receiver first(folder, "p");
    ASSERT_NE(first.main, 0u);
    EXPECT_EQ(RunSender({"C:\\a.jpg"}, {{"GP_GUARD_WAIT_MS", "3000"}}), 2) << "A gave up";
    ASSERT_TRUE(first.Holds()) << "the receiver copied A's name before A gave up";
    const uint64_t settled = OfferState(first.main);
    ASSERT_EQ(Block::Phase(settled), Block::withdrawn);

    bool tookB = false;
    std::thread b([&] {
        _TK::_CVec<unsigned char> block(260, 0);
        std::memcpy(block.data(), "C:\\b.jpg", 9);
        tookB = SendSharedBlock(first.main, block);
    });
    const uint64_t offeredB = Block::OfferWord(Block::Generation(settled) + 1, Block::offered);
    for (int i = 0; i < 2000 && OfferState(first.main) != offeredB; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(OfferState(first.main), offeredB) << "B offered its name while the receiver is held";
    first.LetGo();
    b.join();
    EXPECT_TRUE(tookB);
    EXPECT_EQ(first.Received(2), (std::vector<std::string>{"nothing", "name C:\\b.jpg"}));
}

TEST(SharedBlock, ReceivingWithoutASenderGivesNothingAndLeavesNoBlock)
{
    RuntimeFolder folder;
    _TK::_CVec<unsigned char> bytes(3, 7);
    EXPECT_FALSE(ReceiveSharedBlock(0x1A2B, bytes));
    EXPECT_EQ(bytes.size(), 3u);
    char name[260];
    Block::BlockName(0x1A2B, name);
    EXPECT_STREQ(name, "VorentaInterProcMem00001A2B");
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, name), nullptr);
}

// A block that another party made and holds: users 1, the given size field and offer word, the given data.
struct ForeignBlock {
    ForeignBlock(HWND window, DWORD mappingData, uint32_t sizeField, const char* data,
                 uint64_t offer = Block::OfferWord(1, Block::offered))
    {
        char name[260];
        Block::BlockName(window, name);
        mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, mappingData + Block::headerSize,
                                     name);
        view = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
        const _TK::ASharedBlockHeader header{1, sizeField, offer};
        std::memcpy(view, &header, sizeof header);
        std::memcpy(Data(), data, std::min<size_t>(std::strlen(data), mappingData));
    }
    ~ForeignBlock()
    {
        UnmapViewOfFile(view);
        CloseHandle(mapping);
    }
    const _TK::ASharedBlockHeader& Header() const { return *reinterpret_cast<const _TK::ASharedBlockHeader*>(view); }
    unsigned char* Data() const { return view + Block::headerSize; }
    HKOBJECT mapping;
    unsigned char* view;
};

// Sizes and offer words come from another process: only an offered size that fits the block really there
// and the limit is read, and only a receiver that reads it marks it taken.
TEST(SharedBlock, ReceiverTakesOnlyOfferedDataOfASizeThatFits)
{
    RuntimeFolder folder;
    const uint64_t offered = Block::OfferWord(7, Block::offered);
    struct Case {
        DWORD mappingData;
        uint32_t sizeField;
        uint64_t offer;
        bool accepted;
    } cases[] = {
        {16, 16, offered, true},
        {16, 17, offered, false},
        {16, 0xFFFFFFF8u, offered, false},
        {16, 16, Block::OfferWord(7, Block::empty), false},
        {16, 16, Block::OfferWord(7, Block::taken), false},     // by another receiver
        {16, 16, Block::OfferWord(7, Block::withdrawn), false}, // by its sender, which stopped waiting
        {maxSharedBlockData + 100, maxSharedBlockData, offered, true},
        {maxSharedBlockData + 100, maxSharedBlockData + 1, offered, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sizeField << " " << c.offer);
        ForeignBlock block(0x77, c.mappingData, c.sizeField, "no zero byte in here", c.offer);
        _TK::_CVec<unsigned char> bytes;
        EXPECT_EQ(ReceiveSharedBlock(0x77, bytes), c.accepted);
        if (c.accepted) {
            ASSERT_EQ(bytes.size(), c.sizeField);
            EXPECT_EQ(std::memcmp(bytes.data(), "no zero byte in ", 16), 0);
        }
        EXPECT_EQ(block.Header().offer, c.accepted ? Block::OfferWord(7, Block::taken) : c.offer);
        EXPECT_EQ(block.Header().users, 1u) << "the receiver gives back its count";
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
    Block::BlockName(0x99, name);
    _TK::_CVec<unsigned char> bytes;
    EXPECT_FALSE(ReceiveSharedBlock(0x99, bytes));
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, name), nullptr);
}

TEST(SharedBlock, SenderNeverWritesPastABlockSomeoneElseMade)
{
    RuntimeFolder folder;
    // An offer left by a sender that ended without settling it.
    ForeignBlock small(0x88, 300, 4, "keep", Block::OfferWord(5, Block::offered));
    _TK::_CVec<unsigned char> bytes(260, 'x');
    EXPECT_FALSE(SendSharedBlock(0x88, bytes));
    EXPECT_EQ(std::memcmp(small.Data(), "keep", 4), 0);
    EXPECT_EQ(small.Data()[4], 0);
    EXPECT_EQ(small.Header().users, 1u);
    EXPECT_EQ(small.Header().offer, Block::OfferWord(5, Block::offered));

    _TK::_CVec<unsigned char> four(4, 'y');
    EXPECT_FALSE(SendSharedBlock(0x88, four)) << "no such window, but the data went in";
    EXPECT_EQ(std::memcmp(small.Data(), "yyyy", 4), 0);
    EXPECT_EQ(small.Header().users, 1u);
    EXPECT_EQ(small.Header().offer, Block::OfferWord(6, Block::withdrawn)) << "offered anew, and withdrawn";
}

// What a test does at a hook of the hand-over (lib/SharedMem_testing.h).
std::function<void()> atHook;

void RunHook()
{
    atHook();
}

// A window of this process that takes each hand-over sent to it, after letting the test act while the
// sender's offer stands.
struct TakingWindow : w32::WindowTarget {
    TakingWindow() : handle(w32::RegisterWindow("TTakingWindow", 0, this)) {}
    ~TakingWindow() override { w32::UnregisterWindow(handle); }
    LRESULT WindowProc(HWND, UINT message, WPARAM, LPARAM) override
    {
        if (message != WM_INTERPROCOPEN)
            return 0;
        if (whileOffered)
            whileOffered();
        _TK::_CVec<unsigned char> bytes;
        if (ReceiveSharedBlock(handle, bytes))
            taken = reinterpret_cast<const char*>(bytes.data());
        return 1;
    }
    HWND handle;
    std::function<void()> whileOffered;
    std::string taken;
};

// An offer left by a sender that ended without settling it, while the block is still held: the next
// sender withdraws it before writing over its data, and offers its own under a new generation. A receiver
// of the dead offer never takes it, whether it copied the data before the next sender came and marks it
// while the next offer stands, or comes while the next sender writes; the next sender's data is taken.
TEST(SharedBlock, ADeadSendersOfferIsWithdrawnAndItsDataNeverTaken)
{
    RuntimeFolder folder;
    TakingWindow window;
    ASSERT_NE(window.handle, 0u);
    const uint64_t dead = Block::OfferWord(5, Block::offered);
    for (const bool copiedBefore : {true, false}) {
        SCOPED_TRACE(copiedBefore ? "copied before the next sender came" : "came while the next sender wrote");
        ForeignBlock left(window.handle, 260, 260, "C:\\dead.jpg", dead);
        bool lateTook = false;
        _TK::_CVec<unsigned char> lateBytes;
        uint64_t whileWritten = 0;
        std::promise<void> copied, go;
        std::thread late;
        if (copiedBefore) {
            atHook = [&] {
                copied.set_value();
                go.get_future().wait();
            };
            SetSharedBlockCopiedHook(RunHook);
            late = std::thread([&] { lateTook = ReceiveSharedBlock(window.handle, lateBytes); });
            copied.get_future().wait();
            SetSharedBlockCopiedHook(nullptr);
            window.whileOffered = [&] {
                go.set_value();
                late.join();
            };
        } else {
            atHook = [&] {
                whileWritten = left.Header().offer;
                lateTook = ReceiveSharedBlock(window.handle, lateBytes);
            };
            SetSharedBlockWrittenHook(RunHook);
        }
        _TK::_CVec<unsigned char> next(260, 0);
        std::memcpy(next.data(), "C:\\next.jpg", 12);
        window.taken.clear();
        EXPECT_TRUE(SendSharedBlock(window.handle, next));
        SetSharedBlockWrittenHook(nullptr);
        window.whileOffered = nullptr;
        if (late.joinable()) { // the window was never asked
            go.set_value();
            late.join();
        }
        EXPECT_FALSE(lateTook) << (lateTook ? reinterpret_cast<const char*>(lateBytes.data()) : "");
        if (!copiedBefore) {
            EXPECT_EQ(whileWritten, Block::OfferWord(5, Block::withdrawn)) << "withdrawn before the data is written";
        }
        EXPECT_EQ(window.taken, "C:\\next.jpg");
        EXPECT_EQ(left.Header().offer, Block::OfferWord(6, Block::taken));
    }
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
