// Any file searched for a version block, and any block queried.
#include "platform/win32/drives.h"
#include "platform/win32/version.h"
#include "tests/support/program_temp_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = [] {
        const std::string& d = ProgramTempDir("gp-fuzz-ver");
        if (d.empty())
            std::abort();
        ::setenv("GLIMMERPRESS_DRIVES", ("T=" + d).c_str(), 1);
        w32::ReloadDriveTable();
        return d;
    }();
    if (FILE* f = std::fopen((dir + "/f.bin").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    DWORD handle = 0;
    const DWORD n = GetFileVersionInfoSizeA("T:\\f.bin", &handle);
    if (n == 0)
        return 0;
    std::vector<char> block(n);
    if (!GetFileVersionInfoA("T:\\f.bin", handle, n, block.data()))
        return 0;
    LPVOID p = nullptr;
    UINT len = 0;
    VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &p, &len);
    VerQueryValueA(block.data(), "\\StringFileInfo\\041103A4\\InternalName", &p, &len);
    return 0;
}
