// Inputs for the benchmarks: the pictures named on a program's command line, else the shared photographs,
// else a synthetic picture with the statistics of a photograph.
#pragma once

#include "platform/vcl/core/bitmap.h"

#include <memory>
#include <string>
#include <vector>

namespace bench {

// The picture paths of a run: what is left of argv once benchmark::Initialize has taken its own options;
// when nothing is left, the shared photographs; when there are none, one empty path, which stands for
// the synthetic picture. A path that cannot be read ends the program with a message.
std::vector<std::string> PicturePaths(int argc, char** argv);

// A path's name in benchmark names: the file name without its extension, "synthetic" for the empty path.
std::string PictureLabel(const std::string& path);

// "<name>/<label of path>".
std::string BenchmarkName(const std::string& name, const std::string& path);

// A BMP or JPEG file as a 32-bit bitmap with spare bytes 0, decoded as the editor decodes it; the
// synthetic 2560 x 1600 picture for the empty path. A file that cannot be decoded ends the program.
std::unique_ptr<Graphics::TBitmap> LoadPicture(const std::string& path);

} // namespace bench
