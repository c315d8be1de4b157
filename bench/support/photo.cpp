#include "bench/support/photo.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace bench {

namespace {

struct ErrorJump {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

std::unique_ptr<Graphics::TBitmap> synthetic()
{
    auto bmp = std::make_unique<Graphics::TBitmap>(2560, 1600);
    std::uint32_t seed = 12345;
    for (int y = 0; y < bmp->Height(); ++y) {
        auto* row = static_cast<std::uint8_t*>(bmp->ScanLine(y));
        for (int x = 0; x < bmp->Width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            int noise = static_cast<int>(seed >> 28);
            row[4 * x + 0] = static_cast<std::uint8_t>((x / 10 + noise) & 255);
            row[4 * x + 1] = static_cast<std::uint8_t>((y / 7 + noise) & 255);
            row[4 * x + 2] = static_cast<std::uint8_t>(((x + y) / 13 + noise) & 255);
            row[4 * x + 3] = 0;
        }
    }
    return bmp;
}

} // namespace

std::vector<std::string> Photos()
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(GP_SHARED_DIR "/data/photos", ec))
        if (e.path().extension() == ".jpg")
            out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::unique_ptr<Graphics::TBitmap> LoadPhoto(const std::string& path)
{
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f)
        return synthetic();
    jpeg_decompress_struct info;
    ErrorJump err;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    std::unique_ptr<Graphics::TBitmap> bmp;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        return synthetic();
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    bmp = std::make_unique<Graphics::TBitmap>(static_cast<int>(info.output_width),
                                              static_cast<int>(info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = static_cast<JSAMPROW>(bmp->ScanLine(static_cast<int>(info.output_scanline)));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    for (int y = 0; y < bmp->Height(); ++y) {
        auto* row = static_cast<std::uint8_t*>(bmp->ScanLine(y));
        for (int x = 0; x < bmp->Width(); ++x)
            row[4 * x + 3] = 0;
    }
    return bmp;
}

std::unique_ptr<Graphics::TBitmap> DefaultPhoto()
{
    if (const char* p = std::getenv("GP_BENCH_PICTURE"))
        return LoadPhoto(p);
    auto photos = Photos();
    return LoadPhoto(photos.empty() ? std::string() : photos.front());
}

} // namespace bench
