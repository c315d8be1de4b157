// Picture loading over outside bytes: the first byte picks the extension (BMP or JPEG), the rest is the
// file. Every input must load or be refused with the loader's exceptions.
#include "platform/win32/exceptions.h"
#include "picture/Loadgraphics.h"
#include "platform/win32/drives.h"
#include "tests/support/program_temp_dir.h"


#include <cstdio>
#include <new>
#include <string>

namespace {

// The drive-letter form of a POSIX path (Z: is the root by default).
APictureFileName PictureName(const std::string& posix)
{
    std::string windows;
    w32::PosixToWindows(posix, windows);
    return APictureFileName(windows.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string dir = [] {
        Graphics::SetPixelLimit(std::uint64_t(1) << 22); // keeps single runs fast; the cap's checks still run
        return ProgramTempDir("gp-fuzz-pictureio") + "/input";
    }();
    if (size < 1)
        return 0;
    std::string path = dir + ((data[0] & 1) ? ".jpg" : ".bmp");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    PMemBitmap bitmap = CreateMemBitmap();
    TColorMode mode = 0;
    try {
        LoadGraphicsFile(PictureName(path), bitmap, &mode);
    } catch (const _TK::ALogicError&) {
    } catch (const _TK::AIOError&) {
    } catch (const std::bad_alloc&) {
    }
    std::remove(path.c_str());
    return 0;
}
