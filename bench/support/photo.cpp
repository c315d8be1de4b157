/*
 * Turns a run's command-line paths into benchmark inputs. It checks each given path, falls back to
 * the shared JPEG photographs in sorted order, and then to one empty path that stands for a
 * synthetic picture. It names benchmarks by file stem and decodes BMP or JPEG files, or builds the
 * synthetic bitmap. Any failure prints the path and exits with status 2.
 */
#include "bench/support/photo.h"

#include "platform/vcl/core/bmpdecoder.h"
#include "platform/vcl/core/jpeg.h"
#include "platform/vcl/core/stream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bench {

namespace {

// The seed is fixed, so every run gets the same pixels. Noise is the seed's top 4 bits (0..15),
// added to a gradient per channel. For example, x=100, y=70, noise 3 gives channels 13, 13 and 16.
std::unique_ptr<Graphics::TBitmap> Synthetic()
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

[[noreturn]] void Fail(const std::string& path, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", path.c_str(), what);
    std::exit(2);
}

} // namespace

std::vector<std::string> PicturePaths(int argc, char** argv)
{
    // Every path is checked before any benchmark is registered.
    std::vector<std::string> paths(argv + 1, argv + argc);
    for (const auto& path : paths)
        if (!std::ifstream(path, std::ios::binary))
            Fail(path, "cannot be read");
    if (paths.empty()) {
        std::error_code ec;
        // The error code keeps a missing folder from throwing; paths then stays empty.
        for (const auto& e : std::filesystem::directory_iterator(GP_SHARED_DIR "/data/photos", ec))
            if (e.path().extension() == ".jpg")
                paths.push_back(e.path().string());
        // Directory order is unspecified; sorting keeps the benchmark order the same from run to
        // run.
        std::sort(paths.begin(), paths.end());
    }
    if (paths.empty())
        paths.push_back(std::string());
    return paths;
}

std::string PictureLabel(const std::string& path)
{
    return path.empty() ? std::string("synthetic") : std::filesystem::path(path).stem().string();
}

std::string BenchmarkName(const std::string& name, const std::string& path)
{
    std::string result = name;
    result += '/';
    result += PictureLabel(path);
    return result;
}

std::unique_ptr<Graphics::TBitmap> LoadPicture(const std::string& path)
{
    if (path.empty())
        return Synthetic();
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto bmp = std::make_unique<Graphics::TBitmap>();
    try {
        // Only the "BM" signature selects the BMP decoder; every other file is tried as JPEG.
        if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
            Graphics::DecodeBmp(bytes.data(), bytes.size(), *bmp);
            bmp->SetPixelFormat(Graphics::pf32bit);
        } else {
            Classes::TMemoryStream stream;
            stream.WriteBuffer(bytes.data(), bytes.size());
            stream.Seek(0, Classes::soBeginning);
            Graphics::TJPEGImage jpeg;
            jpeg.SetSmoothing(false);
            jpeg.LoadFromStream(stream);
            bmp->SetSize(jpeg.Width(), jpeg.Height());
            jpeg.Draw(*bmp);
        }
    } catch (...) {
        Fail(path, "is not a BMP or JPEG picture that can be decoded");
    }
    return bmp;
}

} // namespace bench
