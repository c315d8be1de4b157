// Where the tests' fixtures lie in the repository (tests/data, each folder with its licence note).
#pragma once

#include <string>

namespace fixture {

// The photographs: boats.jpg, cups.jpg and grey.jpg (2560 x 1600), forest.jpg (1280 x 800).
inline std::string Photos()
{
    return GP_TEST_DATA_DIR "/photos";
}

inline std::string Photo(const std::string& name)
{
    return Photos() + "/" + name;
}

// The public BMP suite's files of one kind: "good" or "bad".
inline std::string BmpSuite(const std::string& kind)
{
    return GP_TEST_DATA_DIR "/bmpsuite/" + kind;
}

} // namespace fixture
