// Swap-file reading over outside bytes: every input must read back or be refused with the reader's
// exceptions; what reads back has the size its header gives.
#include "platform/win32/exceptions.h"
#include "picture/Imagebuffer.h"
#include "platform/win32/drives.h"
#include "tests/support/program_temp_dir.h"


#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = [] {
        Graphics::SetPixelLimit(std::uint64_t(1) << 22); // keeps single runs fast; the cap's checks still run
        return ProgramTempDir("gp-fuzz-store") + "/input";
    }();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::string windows;
    w32::PosixToWindows(path, windows);
    PMemBitmap bitmap = CreateMemBitmap();
    std::uint8_t mode = 0;
    try {
        ReadKrdFile(AFileName(windows.c_str()), bitmap, &mode);
        if (size < KrdHeaderSize || mode < 1 || mode > 8)
            std::abort();
        const auto width = std::int32_t(std::uint32_t(data[5]) | std::uint32_t(data[6]) << 8 |
                                        std::uint32_t(data[7]) << 16 | std::uint32_t(data[8]) << 24);
        const auto height = std::int32_t(std::uint32_t(data[9]) | std::uint32_t(data[10]) << 8 |
                                         std::uint32_t(data[11]) << 16 | std::uint32_t(data[12]) << 24);
        if (bitmap->Width() * std::int64_t(bitmap->Height()) != width * std::int64_t(height))
            std::abort();
    } catch (const _TK::ALogicError&) {
    } catch (const _TK::AIOError&) {
    } catch (const std::bad_alloc&) {
    }
    std::remove(path.c_str());
    return 0;
}
