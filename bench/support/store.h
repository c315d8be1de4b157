// A settings store of a benchmark program's own, in the temporary folder: the preferences start from their
// defaults and nothing the run stores reaches the user's store. The folder goes with the object.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace bench {

class APrivateStore {
public:
    // name: the program's part of the folder's name.
    explicit APrivateStore(const std::string& name)
        : path_(std::filesystem::temp_directory_path().string() + "/gp-bench-" + name + "-" + std::to_string(getpid()))
    {
        setenv("GLIMMERPRESS_REGISTRY", path_.c_str(), 1);
    }
    ~APrivateStore()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    APrivateStore(const APrivateStore&) = delete;
    APrivateStore& operator=(const APrivateStore&) = delete;

private:
    std::string path_;
};

} // namespace bench
