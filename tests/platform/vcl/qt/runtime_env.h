// Gives the test program its own runtime folder and drive letter before any window is registered.
#pragma once

#include "support/program_temp_dir.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

inline const std::string& TestTempDir()
{
    static const std::string dir = [] {
        std::string d = ProgramTempDir("gp-qt-test");
        setenv("GLIMMERPRESS_RUNTIME_DIR", (d + "/run").c_str(), 1);
        setenv("GLIMMERPRESS_DRIVES", ("T=" + d + ";Z=").c_str(), 1);
        return d;
    }();
    return dir;
}
