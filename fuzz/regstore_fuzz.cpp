// Any store file: it is read or kept aside, and the store stays usable.
#include "platform/win32/registry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string dir = [] {
        char tmpl[] = "/tmp/gp-fuzz-reg-XXXXXX";
        std::string d = ::mkdtemp(tmpl) ? tmpl : "/tmp";
        ::setenv("GLIMMERPRESS_REGISTRY", d.c_str(), 1);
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
