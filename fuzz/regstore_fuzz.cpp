// Any store file: it is read or kept aside (quietly), and the store stays usable.
#include "platform/win32/registry.h"
#include "tests/support/program_temp_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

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
