// The settings store read from and written to its file: stores of 1 k, 10 k and 100 k keys (each with a
// value) and of as many values in one key, and one of 1 M values filling the 16 MiB a store may have.
// Load: the first call after the store's folder changed reads and parses the file (and frees the tree
// read before). Save: one value changed in a batch of its own, which writes the whole store to a temporary
// file, syncs it and puts it in the store's place.
// The process has the program's allocator settings: blocks of 128 KiB and more that the heap cannot give
// are fresh mappings, and freed small blocks stay in the heap (up to 32 MiB), so that a load reuses the
// pages of the tree it replaces. Files go to $TMPDIR, else /tmp.
#include "platform/win32/registry.h"
#include "platform/win32/startup.h"
#include "tests/support/store_files.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct AStoreCase {
    std::string name;
    std::string text;
    const char* key; // a key of the store and a value in it
    const char* value;
};

// Two folders holding the same store: pointing at the other one makes the next call read it afresh.
std::string MakeFolders(const AStoreCase& c)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string name = c.name;
    std::replace(name.begin(), name.end(), '/', '-');
    const std::string base = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/gp-regstore-bench-" +
                             std::to_string(::getpid()) + "-" + name;
    for (const char* side : {"/a", "/b"}) {
        fs::create_directories(base + side);
        storefiles::Write(base + side + "/user.reg", c.text);
    }
    return base;
}

void Open(const AStoreCase& c, benchmark::State& state)
{
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, c.key, 0, KEY_READ, &key) != LONG(ERROR_SUCCESS)) {
        state.SkipWithError("the store did not load");
        return;
    }
    RegCloseKey(key);
}

void Load(benchmark::State& state, const AStoreCase& c)
{
    const std::string base = MakeFolders(c);
    bool a = false;
    for (auto _ : state) {
        a = !a;
        ::setenv("GLIMMERPRESS_REGISTRY", (base + (a ? "/a" : "/b")).c_str(), 1);
        Open(c, state);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c.text.size()));
    fs::remove_all(base);
}

void Save(benchmark::State& state, const AStoreCase& c)
{
    const std::string base = MakeFolders(c);
    ::setenv("GLIMMERPRESS_REGISTRY", (base + "/a").c_str(), 1);
    Open(c, state);
    BYTE data[1] = {'a'};
    for (auto _ : state) {
        // The settings code's batch: the key opened, a value changed (to the same size), the key closed.
        data[0] ^= 1;
        HKEY key = 0;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, c.key, 0, KEY_WRITE, &key) != LONG(ERROR_SUCCESS) ||
            RegSetValueExA(key, c.value, 0, REG_SZ, data, 1) != LONG(ERROR_SUCCESS))
            state.SkipWithError("the store was not changed");
        RegCloseKey(key);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c.text.size()));
    fs::remove_all(base);
}

} // namespace

int main(int argc, char** argv)
{
    w32::PrepareProcess(); // the program's allocator settings
    benchmark::Initialize(&argc, argv);
    static std::vector<AStoreCase> cases;
    for (size_t n : {1000, 10000, 100000}) {
        const std::string count = std::to_string(n / 1000) + "k";
        cases.push_back({"keys/" + count, storefiles::SiblingKeys(n), "Siblings\\key0", "v"});
        cases.push_back({"values/" + count, storefiles::ManyValues(n), "Values", "0"});
    }
    cases.push_back({"values/1M-16MiB", storefiles::ManyValues(1000000, 16 * 1024 * 1024), "Values", "0"});
    // Names chosen to share one cluster of slots under a hash without a key: they load as ordinary names do.
    cases.push_back({"values/100k-crafted", storefiles::CraftedValues(100000), "Values", "0"});
    for (const AStoreCase& c : cases) {
        benchmark::RegisterBenchmark(("Load/" + c.name).c_str(), Load, std::cref(c))
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("Save/" + c.name).c_str(), Save, std::cref(c))
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
