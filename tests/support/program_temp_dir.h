// One temporary folder for a whole test program, made on first use and removed when the program ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace detail {

struct AProgramTempDir {
    std::string path;
    explicit AProgramTempDir(const char* prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~AProgramTempDir()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

} // namespace detail

// The first call fixes the prefix; later calls return the same folder.
inline const std::string& ProgramTempDir(const char* prefix = "gp-test")
{
    static const detail::AProgramTempDir dir(prefix);
    return dir.path;
}
