// The settings store at its limits: the bounds of the store it stands in for, written files that keep
// their size, and store files of hundreds of thousands of keys and values read and written by a program
// that then ends.
#include "platform/win32/process_support.h"
#include "platform/win32/registry_fixture.h"
#include "support/store_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace regtest;

std::string Repeat(const std::string& part, size_t times, const std::string& between = "")
{
    std::string s;
    for (size_t i = 0; i < times; ++i)
        s += (i ? between : "") + part;
    return s;
}

// One key holding the value "v" = "deep" under the given (escaped) path, with a value named `valueName`.
std::string StoreWith(const std::string& escapedPath, const std::string& valueName = "v")
{
    return std::string(storefiles::kHeader) + "[" + escapedPath + "]\n\"" + valueName + "\"=1:\"deep\"\n";
}

TEST_F(RegistryStore, FilesBeyondTheBoundsAreSetAsideAndFilesAtThemLoad)
{
    const std::string kana = "\\x83A"; // one double-byte character, as the file spells it
    struct Case {
        const char* what;
        std::string text;
        std::string path; // the key, as the calls name it
        std::string value;
        bool loads;
    } cases[] = {
        {"512 levels", storefiles::DeepKey(512), Repeat("k", 512, "\\"), "v", true},
        {"513 levels", storefiles::DeepKey(513), Repeat("k", 513, "\\"), "v", false},
        {"255-character key name", StoreWith("A\\\\" + Repeat("n", 255)), "A\\" + Repeat("n", 255), "v", true},
        {"256-character key name", StoreWith("A\\\\" + Repeat("n", 256)), "A\\" + Repeat("n", 256), "v", false},
        {"255 double-byte characters", StoreWith("A\\\\" + Repeat(kana, 255)), "A\\" + Repeat("\x83" "A", 255), "v",
         true},
        {"16,383-character value name", StoreWith("A", Repeat("w", 16383)), "A", Repeat("w", 16383), true},
        {"16,384-character value name", StoreWith("A", Repeat("w", 16384)), "A", Repeat("w", 16384), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(storefiles::Write(dir_ / "user.reg", c.text));
        Point(dir_ / "elsewhere"); // so that the store is looked at afresh
        EXPECT_EQ(Get("A", "v"), "<no key>");
        Point(dir_);
        Get("", "v"); // a path beyond the bounds is refused before the store is read
        EXPECT_EQ(Get(c.path.c_str(), c.value.c_str()), c.loads ? "deep" : "<no key>");
        EXPECT_EQ(fs::exists(dir_ / "user.reg.damaged"), !c.loads);
        fs::remove(dir_ / "user.reg.damaged");
    }
}

TEST_F(RegistryStore, CallsRefuseWhatTheFileCouldNotHold)
{
    HKEY deepest = 0, level500 = 0, tooDeep = 0;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Repeat("k", 512, "\\").c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &deepest, nullptr),
              Code(ERROR_SUCCESS));
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Repeat("k", 513, "\\").c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &tooDeep, nullptr),
              Code(ERROR_BAD_PATHNAME));
    // The bound counts from the root, also below an opened key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, Repeat("k", 500, "\\").c_str(), 0, KEY_READ, &level500),
              Code(ERROR_SUCCESS));
    HKEY below = 0;
    EXPECT_EQ(RegOpenKeyExA(level500, Repeat("k", 12, "\\").c_str(), 0, KEY_READ, &below), Code(ERROR_SUCCESS));
    RegCloseKey(below);
    EXPECT_EQ(RegOpenKeyExA(level500, Repeat("k", 13, "\\").c_str(), 0, KEY_READ, &below),
              Code(ERROR_BAD_PATHNAME));
    RegCloseKey(level500);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, ("A\\" + Repeat("n", 256)).c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &tooDeep, nullptr),
              Code(ERROR_BAD_PATHNAME));
    const std::string longName = Repeat("w", 16383), tooLong = Repeat("w", 16384);
    Set(deepest, longName.c_str(), "at the bounds");
    const BYTE b[1] = {'x'};
    EXPECT_EQ(RegSetValueExA(deepest, tooLong.c_str(), 0, REG_SZ, b, 1), Code(ERROR_INVALID_PARAMETER));
    RegCloseKey(deepest);

    // What the calls took, the file holds and a fresh read gives back.
    fs::create_directory(dir_ / "copy");
    fs::copy_file(dir_ / "user.reg", dir_ / "copy" / "user.reg");
    Point(dir_ / "copy");
    EXPECT_EQ(Get(Repeat("k", 512, "\\").c_str(), longName.c_str()), "at the bounds");
    EXPECT_FALSE(fs::exists(dir_ / "copy" / "user.reg.damaged"));
}

// Each key's line names its whole path, so a line for every level of a deep key would make the file
// grow with the square of its depth: a key that only leads to others has no line.
TEST_F(RegistryStore, AWrittenStoreIsNoLargerThanTheFileItWasReadFrom)
{
    const std::string deep = StoreWith(Repeat(Repeat("n", 255), 512, "\\\\")).substr(std::strlen(storefiles::kHeader));
    // The old form, a line for a key with sub-keys and no values, is read as before.
    const std::string text = std::string(storefiles::kHeader) + "[A]\n[A\\\\B]\n[A\\\\C]\n\"v\"=1:\"x\"\n" + deep;
    ASSERT_TRUE(storefiles::Write(dir_ / "user.reg", text));
    HKEY k = Create("D");
    RegCloseKey(k);
    const std::string written = FileText();
    EXPECT_LE(written.size(), text.size() + 4);
    EXPECT_EQ(written, std::string(storefiles::kHeader) + "[A\\\\B]\n[A\\\\C]\n\"v\"=1:\"x\"\n" + deep + "[D]\n");
    EXPECT_EQ(Get(Repeat(Repeat("n", 255), 512, "\\").c_str(), "v"), "deep");
}

// The store files of hundreds of thousands of keys and values, as a program meets them: it starts,
// reads a setting, changes it and ends, with 0 and within the wait (a store read or written in time
// growing faster than its size never ends here, one freed level by level ends in a crash).
TEST_F(RegistryStore, AProgramOnAHugeStoreReadsWritesAndEnds)
{
    struct Case {
        const char* what;
        std::string text;
        const char* key; // a key of the file and one of its values, when the store is read
        const char* value;
    } cases[] = {
        {"a key 400,000 levels deep", storefiles::DeepKey(400000), nullptr, nullptr},
        {"200,000 sibling keys", storefiles::SiblingKeys(200000), "Siblings\\key199999", "v"},
        {"1,000,000 values", storefiles::ManyValues(1000000, 15900000), "Values", "f423f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(storefiles::Write(dir_ / "user.reg", c.text));
        const pid_t pid = testproc::Start({GP_REGISTRY_HELPER, "Software\\Test", "setting", "changed"},
                                          {{"GLIMMERPRESS_REGISTRY", dir_.string()}});
        ASSERT_GT(pid, 0);
        EXPECT_EQ(testproc::WaitForExit(pid, 60000), 0);
        Point(dir_ / "elsewhere");
        EXPECT_EQ(Get("A", "v"), "<no key>");
        Point(dir_);
        EXPECT_EQ(Get("Software\\Test", "setting"), std::string("changed", 8));
        if (c.key) {
            // The value as the file spells it: its bytes need no escape.
            const std::string line = std::string(1, '"').append(c.value).append("\"=1:\"");
            const size_t at = c.text.rfind(line) + line.size();
            EXPECT_EQ(Get(c.key, c.value), c.text.substr(at, c.text.find('"', at) - at));
            EXPECT_LE(fs::file_size(dir_ / "user.reg"), c.text.size() + 64) << "written in its own size";
        } else {
            EXPECT_EQ(fs::file_size(dir_ / "user.reg.damaged"), c.text.size()) << "set aside whole";
        }
        fs::remove(dir_ / "user.reg");
        fs::remove(dir_ / "user.reg.damaged");
    }
}

// The slot a name had in a table of 2^18 slots (100,000 names) when the hash was unseeded: FNV-1a over the
// folded bytes, its halves folded together.
std::uint32_t UnseededSlot(std::string_view name)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : name) {
        h ^= c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        h *= 0x100000001b3ull;
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32)) & ((1u << 18) - 1);
}

// `count` values in the key "Values" named as ManyValues names them, but only names whose unseeded slots lie
// within the first 4,096: with linear probing, all of them one cluster.
std::string CraftedValues(size_t count)
{
    std::string text = std::string(storefiles::kHeader) + "[Values]\n";
    char name[32];
    for (std::uint64_t i = 0; count > 0; ++i) {
        const int length = std::snprintf(name, sizeof name, "%llx", static_cast<unsigned long long>(i));
        if (UnseededSlot(std::string_view(name, length)) < 4096) {
            text.append("\"").append(name, length).append("\"=1:\"x\"\n");
            --count;
        }
    }
    return text;
}

// A file of value names chosen to share the slots of a hash known beforehand costs no more than one of as many
// ordinary names. Each store is read afresh five times, in turn with the other, and the medians compared.
TEST_F(RegistryStore, NamesCraftedForOneSlotLoadAsFastAsOrdinaryNames)
{
    const std::string stores[] = {storefiles::ManyValues(100000), CraftedValues(100000)};
    std::vector<double> seconds[2];
    for (int round = 0; round < 5; ++round) {
        for (int which = 0; which < 2; ++which) {
            const fs::path folder = dir_ / std::to_string(which);
            fs::create_directories(folder);
            ASSERT_TRUE(storefiles::Write(folder / "user.reg", stores[which]));
            Point(dir_); // so that the store is read afresh
            Get("A", "v");
            Point(folder);
            const size_t first = stores[which].find("]\n\"") + 3;
            const std::string name = stores[which].substr(first, stores[which].find('"', first) - first);
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(Get("Values", name.c_str()), "x");
            seconds[which].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    for (auto& s : seconds)
        std::nth_element(s.begin(), s.begin() + 2, s.end());
    EXPECT_LE(seconds[1][2], 3 * seconds[0][2]) << "crafted " << seconds[1][2] << " s, ordinary " << seconds[0][2] << " s";
}

} // namespace
