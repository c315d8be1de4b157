// Gives the test program its own runtime folder and drive letter before any window is registered.
#pragma once

#include <cstdlib>
#include <string>

#include <unistd.h>

inline const std::string& TestTempDir()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/gp-qt-test-XXXXXX";
        std::string d = mkdtemp(pattern);
        setenv("GLIMMERPRESS_RUNTIME_DIR", (d + "/run").c_str(), 1);
        setenv("GLIMMERPRESS_DRIVES", ("T=" + d + ";Z=").c_str(), 1);
        return d;
    }();
    return dir;
}
