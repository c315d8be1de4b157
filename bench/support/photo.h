// Inputs for the benchmarks: a photograph from the shared data folder, tiled or cut to a size, or a
// synthetic picture with the same statistics where the folder is absent.
#pragma once

#include "platform/vcl/core/bitmap.h"

#include <memory>
#include <string>
#include <vector>

namespace bench {

// Paths of the photographs in the shared folder (empty where it is absent).
std::vector<std::string> Photos();

// The photograph at path as a 32-bit bitmap (spare bytes 0); a synthetic 2560 x 1600 picture when the path
// is empty or unreadable.
std::unique_ptr<Graphics::TBitmap> LoadPhoto(const std::string& path);

// The first photograph, or the picture named by the GP_BENCH_PICTURE environment variable.
std::unique_ptr<Graphics::TBitmap> DefaultPhoto();

} // namespace bench
