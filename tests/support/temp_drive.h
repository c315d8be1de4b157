// A fresh folder mapped as drive T: with Z: unmapped, so that a test can never reach outside it. The
// folder is removed at the end, after its entries are made writable again (tests make files read-only).
#pragma once

#include "platform/win32/drives.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

class ATempDrive {
public:
    explicit ATempDrive(const char* prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        root_ = mkdtemp(pattern.data()) ? pattern : std::string();
        setenv("GLIMMERPRESS_DRIVES", ("Z=;T=" + root_).c_str(), 1);
        w32::ReloadDriveTable();
    }
    ~ATempDrive()
    {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(root_, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored))
            if (!it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
        unsetenv("GLIMMERPRESS_DRIVES");
        w32::ReloadDriveTable();
    }
    ATempDrive(const ATempDrive&) = delete;
    ATempDrive& operator=(const ATempDrive&) = delete;

    // The POSIX folder behind T:.
    const std::string& Root() const { return root_; }

private:
    std::string root_;
};
