// The settings store at its limits: the bounds of the store it stands in for, written files that keep
// their size, and store files of hundreds of thousands of keys and values read and written by a program
// that then ends.
#include "platform/win32/process_support.h"
#include "platform/win32/registry_fixture.h"
#include "platform/win32/registry_text.h"
#include "support/store_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

// A file of value names chosen to share the slots of a hash known beforehand costs no more than one of as many
// ordinary names: counted in the slots that finding every name visits, about one a name for ordinary names,
// and tens of thousands a name for these under a hash without a key. The store reads the file and finds its
// names.
TEST_F(RegistryStore, NamesCraftedForOneSlotCostNoMoreThanOrdinaryNames)
{
    const std::string stores[] = {storefiles::ManyValues(100000), storefiles::CraftedValues(100000)};
    size_t visited[2] = {};
    for (int which = 0; which < 2; ++which) {
        w32::reg::AKey top;
        ASSERT_TRUE(w32::reg::Parse(stores[which], top));
        const w32::reg::AKey* values = w32::reg::Lookup(top, {"Values"});
        ASSERT_NE(values, nullptr);
        ASSERT_EQ(values->values.Size(), 100000u);
        visited[which] = values->values.SlotsVisited();
    }
    EXPECT_LE(visited[1], 3 * visited[0]) << "crafted " << visited[1] << " slots, ordinary " << visited[0];

    ASSERT_TRUE(storefiles::Write(dir_ / "user.reg", stores[1]));
    const size_t first = stores[1].find("]\n\"") + 3;
    const std::string name = stores[1].substr(first, stores[1].find('"', first) - first);
    EXPECT_EQ(Get("Values", name.c_str()), "x");
}

} // namespace
