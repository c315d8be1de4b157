#include "platform/win32/process_support.h"
#include "platform/win32/registry_fixture.h"
#include "platform/win32/registry_names.h"
#include "support/file_renames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace regtest;

std::string ValueName(int p, int i)
{
    std::string s(1, 'p');
    s += std::to_string(p);
    s += '-';
    s += std::to_string(i);
    return s;
}

TEST_F(RegistryStore, ValuesKeepExactBytesAndTypeAcrossAReload)
{
    HKEY k = Create("Software\\VORENTA\\Quorvane\\global");
    const std::string withZero("abc\0", 4), withoutZero("abc"), binary("\x00\xff\"\\\n\x83\x5c", 7);
    Set(k, "with", withZero);
    Set(k, "without", withoutZero);
    Set(k, "binary", binary, REG_BINARY);
    Set(k, "", std::string("default\0", 8));
    RegCloseKey(k);

    // A second folder holding a copy of the file is read from disk afresh.
    fs::path copy = dir_ / "copy";
    fs::create_directory(copy);
    fs::copy_file(dir_ / "user.reg", copy / "user.reg");
    Point(copy);
    DWORD type = 0;
    EXPECT_EQ(Get("Software\\VORENTA\\Quorvane\\global", "with"), withZero);
    EXPECT_EQ(Get("Software\\VORENTA\\Quorvane\\global", "without"), withoutZero);
    EXPECT_EQ(Get("Software\\VORENTA\\Quorvane\\global", "binary", &type), binary);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(Get("Software\\VORENTA\\Quorvane\\global", ""), std::string("default\0", 8));
    EXPECT_EQ(Get("Software\\VORENTA\\Quorvane", "with"), "<missing>");
}

// A few names are compared in turn, many are found through a hash of the folded name: both ways alike.
TEST_F(RegistryStore, NamesIgnoreAsciiCaseButKeepSpellingAndDoubleByteCharacters)
{
    for (int others : {0, 40}) {
        SCOPED_TRACE(others);
        fs::remove(dir_ / "user.reg");
        for (int i = 0; i < others; ++i) {
            const std::string name = "Software\\Vorenta\\Sibling " + std::to_string(i);
            RegCloseKey(Create(name.c_str()));
        }
        HKEY k = Create("Software\\Vorenta\\Record Base");
        for (int i = 0; i < others; ++i)
            Set(k, ("Value " + std::to_string(i)).c_str(), "filler");
        Set(k, "Value Size", "264");
        Set(k, "\x83\x41", "a-kana"); // trail byte 0x41 'A'
        Set(k, "\x83\x61", "other");  // trail byte 0x61 'a': another character
        Set(k, "VALUE SIZE", "300");   // the same value as "Value Size"
        RegCloseKey(k);

        // Read from the file afresh, then from the store as this process changed it.
        for (bool afresh : {false, true}) {
            if (afresh) {
                Point(dir_ / "elsewhere");
                EXPECT_EQ(Get("Software", "v"), "<no key>");
                Point(dir_);
            }
            EXPECT_EQ(Get("SOFTWARE\\vorenta\\record base", "value size"), "300");
            EXPECT_EQ(Get("Software\\Vorenta\\Record Base", "\x83\x41"), "a-kana");
            EXPECT_EQ(Get("Software\\Vorenta\\Record Base", "\x83\x61"), "other");
            EXPECT_EQ(Get("Software\\Vorenta\\Record Base", "\x83\x42"), "<missing>");
        }
        std::string text = FileText();
        EXPECT_NE(text.find("[Software\\\\Vorenta\\\\Record Base]"), std::string::npos) << text;
        EXPECT_NE(text.find("\"Value Size\"=1:\"300\""), std::string::npos) << text;

        HKEY again = Create("software\\VORENTA\\record base"); // opens, does not duplicate
        RegCloseKey(again);
        EXPECT_EQ(FileText().find("record base"), std::string::npos);
        EXPECT_EQ(FileText().find("VALUE SIZE"), std::string::npos);
    }
}

// The name tables' hash folds A-Z eight bytes at a time in ASCII names and byte by byte elsewhere: equal for
// names taken for one, apart for the bytes beside A-Z and for double-byte characters whose trail bytes differ
// in case only. Each pair differs in its head (a whole word), its tail, or both.
TEST(RegistryNames, TheHashFoldsExactlyWhatNamesCompareWithoutCase)
{
    const std::pair<std::string, std::string> same[] = {
        {"ToolbarPosition", "TOOLBARposition"}, {"abcdefgh", "ABCDEFGH"}, {"AZaz@[`{", "azAZ@[`{"},
        {"\x83\x41 Kana Text", "\x83\x41 kana TEXT"}, {"Kana text \x83\x41", "KANA TEXT \x83\x41"}};
    const std::pair<std::string, std::string> apart[] = {
        {"abcdefg@", "abcdefg`"}, {"abcdefg[", "abcdefg{"}, {"@bcdefghij", "`bcdefghij"},
        {"long name \x83\x41", "long name \x83\x61"}, {"\x83\x41" "bcdefgh", "\x83\x61" "bcdefgh"}};
    for (const auto& [a, b] : same) {
        EXPECT_TRUE(w32::reg::SameName(a, b)) << a;
        EXPECT_EQ(w32::reg::NameHash(a), w32::reg::NameHash(b)) << a;
    }
    for (const auto& [a, b] : apart) {
        EXPECT_FALSE(w32::reg::SameName(a, b)) << a;
        EXPECT_NE(w32::reg::NameHash(a), w32::reg::NameHash(b)) << a;
    }
}

// The name hash is SipHash over the folded name, checked on the reference vectors: key 00 01 .. 0f, messages
// 00 01 .. n-1, all below 'A' so that folding leaves them as they are. The rounds the tables use (1-3) and the
// rounds of the published paper (2-4).
TEST(RegistryNames, TheHashIsSipHashOnTheReferenceVectors)
{
    // SipHash-2-4 reference vectors
    static const std::uint64_t sip24[64] = {
        0x726fdb47dd0e0e31ull, 0x74f839c593dc67fdull, 0x0d6c8009d9a94f5aull, 0x85676696d7fb7e2dull,
        0xcf2794e0277187b7ull, 0x18765564cd99a68dull, 0xcbc9466e58fee3ceull, 0xab0200f58b01d137ull,
        0x93f5f5799a932462ull, 0x9e0082df0ba9e4b0ull, 0x7a5dbbc594ddb9f3ull, 0xf4b32f46226bada7ull,
        0x751e8fbc860ee5fbull, 0x14ea5627c0843d90ull, 0xf723ca908e7af2eeull, 0xa129ca6149be45e5ull,
        0x3f2acc7f57c29bdbull, 0x699ae9f52cbe4794ull, 0x4bc1b3f0968dd39cull, 0xbb6dc91da77961bdull,
        0xbed65cf21aa2ee98ull, 0xd0f2cbb02e3b67c7ull, 0x93536795e3a33e88ull, 0xa80c038ccd5ccec8ull,
        0xb8ad50c6f649af94ull, 0xbce192de8a85b8eaull, 0x17d835b85bbb15f3ull, 0x2f2e6163076bcfadull,
        0xde4daaaca71dc9a5ull, 0xa6a2506687956571ull, 0xad87a3535c49ef28ull, 0x32d892fad841c342ull,
        0x7127512f72f27cceull, 0xa7f32346f95978e3ull, 0x12e0b01abb051238ull, 0x15e034d40fa197aeull,
        0x314dffbe0815a3b4ull, 0x027990f029623981ull, 0xcadcd4e59ef40c4dull, 0x9abfd8766a33735cull,
        0x0e3ea96b5304a7d0ull, 0xad0c42d6fc585992ull, 0x187306c89bc215a9ull, 0xd4a60abcf3792b95ull,
        0xf935451de4f21df2ull, 0xa9538f0419755787ull, 0xdb9acddff56ca510ull, 0xd06c98cd5c0975ebull,
        0xe612a3cb9ecba951ull, 0xc766e62cfcadaf96ull, 0xee64435a9752fe72ull, 0xa192d576b245165aull,
        0x0a8787bf8ecb74b2ull, 0x81b3e73d20b49b6full, 0x7fa8220ba3b2eceaull, 0x245731c13ca42499ull,
        0xb78dbfaf3a8d83bdull, 0xea1ad565322a1a0bull, 0x60e61c23a3795013ull, 0x6606d7e446282b93ull,
        0x6ca4ecb15c5f91e1ull, 0x9f626da15c9625f3ull, 0xe51b38608ef25f57ull, 0x958a324ceb064572ull,
    };
    // SipHash-1-3 reference vectors
    static const std::uint64_t sip13[64] = {
        0xabac0158050fc4dcull, 0xc9f49bf37d57ca93ull, 0x82cb9b024dc7d44dull, 0x8bf80ab8e7ddf7fbull,
        0xcf75576088d38328ull, 0xdef9d52f49533b67ull, 0xc50d2b50c59f22a7ull, 0xd3927d989bb11140ull,
        0x369095118d299a8eull, 0x25a48eb36c063de4ull, 0x79de85ee92ff097full, 0x70c118c1f94dc352ull,
        0x78a384b157b4d9a2ull, 0x306f760c1229ffa7ull, 0x605aa111c0f95d34ull, 0xd320d86d2a519956ull,
        0xcc4fdd1a7d908b66ull, 0x9cf2689063dbd80cull, 0x8ffc389cb473e63eull, 0xf21f9de58d297d1cull,
        0xc0dc2f46a6cce040ull, 0xb992abfe2b45f844ull, 0x7ffe7b9ba320872eull, 0x525a0e7fdae6c123ull,
        0xf464aeb267349c8cull, 0x45cd5928705b0979ull, 0x3a3e35e3ca9913a5ull, 0xa91dc74e4ade3b35ull,
        0xfb0bed02ef6cd00dull, 0x88d93cb44ab1e1f4ull, 0x540f11d643c5e663ull, 0x2370dd1f8c21d1bcull,
        0x81157b6c16a7b60dull, 0x4d54b9e57a8ff9bfull, 0x759f12781f2a753eull, 0xcea1a3bebf186b91ull,
        0x2cf508d3ada26206ull, 0xb6101c2da3c33057ull, 0xb3f47496ae3a36a1ull, 0x626b57547b108392ull,
        0xc1d2363299e41531ull, 0x667cc1923f1ad944ull, 0x65704ffec8138825ull, 0x24f280d1c28949a6ull,
        0xc2ca1cedfaf8876bull, 0xc2164bfc9f042196ull, 0xa16e9c9368b1d623ull, 0x49fb169c8b5114fdull,
        0x9f3143f8df074c46ull, 0xc6fdaf2412cc86b3ull, 0x7eaf49d10a52098full, 0x1cf313559d292f9aull,
        0xc44a30dda2f41f12ull, 0x36fae98943a71ed0ull, 0x318fb34c73f0bce6ull, 0xa27abf3670a7e980ull,
        0xb4bcc0db243c6d75ull, 0x23f8d852fdb71513ull, 0x8f035f4da67d8a08ull, 0xd89cd0e5b7e8f148ull,
        0xf6f4e6bcf7a644eeull, 0xaec59ad80f1837f2ull, 0xc3b2f6154b6694e0ull, 0x9d199062b7bbb3a8ull,
    };
    const w32::reg::AHashKey key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
    std::string message;
    for (int n = 0; n < 64; ++n) {
        SCOPED_TRACE(n);
        // Folding leaves the message as it is: each byte is below 'A'.
        ASSERT_TRUE(std::all_of(message.begin(), message.end(), [](char c) { return c >= 0 && c < 'A'; }));
        EXPECT_EQ(w32::reg::KeyedNameHash(message, key, w32::reg::ASipRounds::sip24), sip24[n]);
        EXPECT_EQ(w32::reg::KeyedNameHash(message, key), sip13[n]);
        message += static_cast<char>(n);
    }
}

TEST_F(RegistryStore, QueryTellsSizesAndFailures)
{
    HKEY k = Create("A\\B");
    Set(k, "v", std::string("12345\0", 6));
    DWORD size = 0, type = 0;
    EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, &type, nullptr, &size), Code(ERROR_SUCCESS));
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, REG_SZ);
    BYTE small[4] = {9, 9, 9, 9};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, small, &size), Code(ERROR_MORE_DATA));
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(small[0], 9); // untouched
    EXPECT_EQ(RegQueryValueExA(k, "w", nullptr, nullptr, small, &size), Code(ERROR_FILE_NOT_FOUND));
    RegCloseKey(k);

    HKEY none = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A\\C", 0, KEY_READ, &none), Code(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A\\\\B", 0, KEY_READ, &none), Code(ERROR_BAD_PATHNAME));
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "A\\B", 0, KEY_READ, &none), Code(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryStore, DeletingValuesAndKeys)
{
    HKEY k = Create("A\\B\\C");
    Set(k, "v", "1");
    EXPECT_EQ(RegDeleteValueA(k, "V"), Code(ERROR_SUCCESS));
    EXPECT_EQ(RegDeleteValueA(k, "v"), Code(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B"), Code(ERROR_ACCESS_DENIED)); // has a sub-key
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "a\\b\\c"), Code(ERROR_SUCCESS));
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B\\C"), Code(ERROR_FILE_NOT_FOUND));
    // The open handle now names a deleted key.
    BYTE b[1] = {'x'};
    EXPECT_EQ(RegSetValueExA(k, "v", 0, REG_SZ, b, 1), Code(ERROR_KEY_DELETED));
    RegCloseKey(k);
    EXPECT_EQ(Get("A\\B\\C", "v"), "<no key>");
    EXPECT_EQ(Get("A\\B", "v"), "<missing>");
}

TEST_F(RegistryStore, DamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    const char* damaged[] = {
        "not a store at all\n",
        "; glimmerpress registry 1\n[A]\n\"v\"=1:\"cut off",
        "; glimmerpress registry 1\n\"v\"=1:\"value before any key\"\n",
        "; glimmerpress registry 1\n[A]\n\"v\"=99999999999:\"x\"\n",
        "; glimmerpress registry 1\n[A\\\\\\\\B]\n",
        "; glimmerpress registry 1\n[A]\n\"v\"=1:\"bad \\q escape\"\n",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        fs::remove(dir_ / "user.reg.damaged");
        { std::ofstream(dir_ / "user.reg", std::ios::binary) << text; }
        // Another folder first, so that the store is looked at afresh.
        Point(dir_ / "elsewhere");
        EXPECT_EQ(Get("A", "v"), "<no key>");
        Point(dir_);
        EXPECT_EQ(Get("A", "v"), "<no key>");
        EXPECT_FALSE(fs::exists(dir_ / "user.reg"));
        ASSERT_TRUE(fs::exists(dir_ / "user.reg.damaged"));
        HKEY k = Create("A");
        Set(k, "v", "new");
        RegCloseKey(k);
        EXPECT_EQ(Get("A", "v"), "new");
    }
}

// What takes the store file's place decides how it is refused; each is set aside under the next free
// numbered name, the store answers at once with nothing in it, and the first change writes a fresh file.
TEST_F(RegistryStore, RefusedStoresAreSetAsideUnderNumberedNamesWithoutWaiting)
{
    // A sound store with one value of 20,000,000 bytes: larger than the store ever writes.
    std::string large = "; glimmerpress registry 1\n[A]\n\"v\"=1:\"old\"\n\"big\"=1:\"";
    large.append(20000000, 'x');
    large += "\"\n";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool regular;
    } cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
        {"over-large", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << large; }, true},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, false},
        {"unparsable", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "junk\n"; }, true},
        // A link is set aside itself, whatever it leads to.
        {"dangling link", [](const fs::path& p) { fs::create_symlink("nowhere/user.reg", p); }, false},
        {"link loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path store = dir_ / "user.reg";
        c.make(store);
        const std::uintmax_t size = c.regular ? fs::file_size(store) : 0;
        Point(dir_ / "elsewhere");
        EXPECT_EQ(Get("A", "v"), "<no key>");
        Point(dir_);
        // Looked at on another thread: a store that waits is opened for writing here to let it go.
        auto reading = std::async(std::launch::async, [] { return Get("A", "v"); });
        if (reading.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
            ADD_FAILURE() << "the store waited on its file";
            int fd = ::open(store.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        EXPECT_EQ(reading.get(), "<no key>");
        ++number;
        const fs::path aside = dir_ / (number == 1 ? "user.reg.damaged" : "user.reg.damaged." + std::to_string(number));
        ASSERT_TRUE(fs::exists(fs::symlink_status(aside))) << aside;
        EXPECT_EQ(fs::is_regular_file(aside), c.regular);
        if (c.regular) {
            EXPECT_EQ(fs::file_size(aside), size) << "kept whole";
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(store)));
        HKEY k = Create("A");
        Set(k, "v", "new");
        RegCloseKey(k);
        EXPECT_TRUE(fs::is_regular_file(store));
        EXPECT_EQ(Get("A", "v"), "new");
        fs::remove(store);
    }
    EXPECT_TRUE(fs::exists(dir_ / "user.reg.damaged")) << "the first copy is still there";
}

// A store kept as a link (as dotfile managers keep them) is read and written through: the file it leads
// to is replaced in its own folder, and the link stays.
TEST_F(RegistryStore, AStoreKeptAsALinkIsWrittenThroughTheLink)
{
    struct Case {
        const char* what;
        std::vector<std::pair<fs::path, fs::path>> links; // link, what it names
    } cases[] = {
        {"relative link", {{"store/user.reg", "../dotfiles/settings.reg"}}},
        {"two links", {{"store/user.reg", "../hop"}, {"hop", "dotfiles/settings.reg"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dotfiles = dir_ / "dotfiles", store = dir_ / "store";
        fs::create_directories(dotfiles);
        fs::create_directories(store);
        { std::ofstream(dotfiles / "settings.reg", std::ios::binary) << "; glimmerpress registry 1\n[A]\n\"v\"=1:\"old\"\n"; }
        for (const auto& [link, target] : c.links)
            fs::create_symlink(target, dir_ / link);
        Point(store);
        EXPECT_EQ(Get("A", "v"), "old");
        HKEY k = Create("A");
        Set(k, "v", "new");
        RegCloseKey(k);

        for (const auto& [link, target] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir_ / link)) << link;
            EXPECT_EQ(fs::read_symlink(dir_ / link), target);
        }
        std::ifstream in(dotfiles / "settings.reg", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find("\"v\"=1:\"new\""), std::string::npos) << text;
        // Nothing else is left in either folder: no temporary file, nothing set aside.
        std::vector<std::string> names;
        for (const fs::path& folder : {dotfiles, store})
            for (const auto& e : fs::directory_iterator(folder))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"settings.reg", "user.reg", "user.reg.lock"}));
        Point(dir_ / "elsewhere");
        EXPECT_EQ(Get("A", "v"), "<no key>");
        fs::remove_all(dotfiles);
        fs::remove_all(store);
        fs::remove(dir_ / "hop");
    }
}

TEST_F(RegistryStore, ChangesOfOtherProcessesAreSeenAndNoneIsLost)
{
    HKEY k = Create("Shared");
    RegCloseKey(k);
    EXPECT_EQ(Get("Shared", "p0-0"), "<missing>"); // this process has read the store now
    constexpr int kProcesses = 3, kValues = 20;
    pid_t pids[kProcesses];
    for (int p = 0; p < kProcesses; ++p) {
        pids[p] = ::fork();
        ASSERT_GE(pids[p], 0);
        if (pids[p] == 0) {
            // A batch of one value each time, so that the processes write the file in turn.
            for (int i = 0; i < kValues; ++i) {
                HKEY h = 0;
                if (RegOpenKeyExA(HKEY_CURRENT_USER, "Shared", 0, KEY_WRITE, &h) != Code(ERROR_SUCCESS))
                    ::_exit(1);
                std::string name = ValueName(p, i);
                if (RegSetValueExA(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                   static_cast<DWORD>(name.size())) != Code(ERROR_SUCCESS))
                    ::_exit(2);
                RegCloseKey(h);
            }
            ::_exit(0);
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kValues; ++i) {
            std::string name = ValueName(p, i);
            EXPECT_EQ(Get("Shared", name.c_str()), name);
        }
}

// Changes are written when the last handle that leads to them closes, or when the event loop turns: once
// for the batch, and on what the file holds then, so that what another process wrote meanwhile stays.
TEST_F(RegistryStore, ABatchOfChangesIsWrittenOnceOnWhatTheFileHoldsThen)
{
    RegCloseKey(Create("Batch"));
    AFileRenames renames(dir_.string(), "user.reg");
    HKEY outer = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Batch", 0, KEY_WRITE, &outer), Code(ERROR_SUCCESS));
    for (int i = 0; i < 18; ++i) {
        HKEY k = Create("Batch\\Toolbars");
        Set(k, ValueName(0, i).c_str(), std::to_string(i));
        RegCloseKey(k);
    }
    EXPECT_EQ(RegDeleteValueA(outer, "missing"), Code(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(renames.Count(), 0) << "nothing is written while a handle leads to the changes";

    const pid_t other = testproc::Start({GP_REGISTRY_HELPER, "Batch", "other", "theirs"},
                                        {{"GLIMMERPRESS_REGISTRY", dir_.string()}});
    ASSERT_GT(other, 0);
    ASSERT_EQ(testproc::WaitForExit(other), 0);
    EXPECT_EQ(renames.Count(), 1);
    EXPECT_EQ(Get("Batch", "other"), std::string("theirs", 7));
    EXPECT_EQ(Get("Batch\\Toolbars", "p0-17"), "17");
    RegCloseKey(outer);
    EXPECT_EQ(renames.Count(), 2);

    // Under a handle that stays open, the batch is written when the event loop turns.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Batch", 0, KEY_WRITE, &outer), Code(ERROR_SUCCESS));
    Set(outer, "late", "1");
    EXPECT_EQ(renames.Count(), 2);
    w32::WriteSettings();
    EXPECT_EQ(renames.Count(), 3);
    RegCloseKey(outer);
    EXPECT_EQ(renames.Count(), 3) << "nothing more to write";

    const std::string text = FileText();
    for (const char* line : {"\"other\"=1:\"theirs\\x00\"", "\"p0-0\"=1:\"0\"", "\"p0-17\"=1:\"17\"",
                             "\"late\"=1:\"1\""})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// A program that ends normally has written every value it set, also under a handle it never closed.
TEST_F(RegistryStore, EveryValueSetIsInTheFileAfterANormalEnd)
{
    const pid_t pid = testproc::Start({GP_REGISTRY_HELPER, "Software\\Test", "setting", "kept", "open"},
                                      {{"GLIMMERPRESS_REGISTRY", dir_.string()}});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(testproc::WaitForExit(pid), 0);
    EXPECT_NE(FileText().find("\"setting\"=1:\"kept\\x00\""), std::string::npos) << FileText();
}

} // namespace
