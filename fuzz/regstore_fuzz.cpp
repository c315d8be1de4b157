// Any store file: it is read or kept aside (quietly), and the store stays usable. A text that reads is
// written back no larger than it came (no write grows a store), and that form reads to itself again.
#include "platform/win32/registry.h"
#include "platform/win32/registry_text.h"
#include "tests/support/program_temp_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

void CheckRoundTrip(std::string_view text)
{
    w32::reg::AKey tree;
    if (!w32::reg::Parse(text, tree))
        return;
    std::string written;
    w32::reg::Serialise(tree, written);
    if (written.size() > text.size())
        std::abort();
    w32::reg::AKey again;
    std::string rewritten;
    if (!w32::reg::Parse(written, again))
        std::abort();
    w32::reg::Serialise(again, rewritten);
    if (rewritten != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = [] {
        const std::string& d = ProgramTempDir("gp-fuzz-reg");
        if (d.empty())
            std::abort();
        ::setenv("GLIMMERPRESS_REGISTRY", d.c_str(), 1);
        w32::SetStoreNotices(false);
        return d;
    }();
    CheckRoundTrip(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string file = dir + "/user.reg";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key) == LONG(ERROR_SUCCESS)) {
        char buf[64];
        DWORD n = sizeof buf;
        RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &n);
        RegCloseKey(key);
    }
    ::unlink((file + ".damaged").c_str());
    return 0;
}
