// For the tests of replacing a file: what a file lets whom do (owner, group, mode, access list and the
// other extended attributes, as the system shows them), a file given a list and an attribute to keep, and
// a replacement ended at one of its steps as a kill ends it.
#pragma once

#include "platform/win32/filereplacement.h"
#include "support/access_lists.h"
#include "support/other_user.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace replaced {

struct AAttributes {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    std::vector<std::pair<std::string, std::string>> extended; // the access list among them

    bool operator==(const AAttributes&) const = default;
};

inline AAttributes Of(const std::string& path)
{
    AAttributes a;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return a;
    a.uid = st.st_uid;
    a.gid = st.st_gid;
    a.mode = st.st_mode & 07777;
    char names[4096], value[4096];
    const ssize_t n = ::llistxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < n;) {
        const std::string name(names + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
        a.extended.emplace_back(name, std::string(value, static_cast<std::size_t>(std::max<ssize_t>(size, 0))));
    }
    std::sort(a.extended.begin(), a.extended.end());
    return a;
}

// The files in the folders that killed replacements left in `folder`.
inline std::vector<std::string> LeftInFolders(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& left : std::filesystem::directory_iterator(folder))
        if (left.is_directory())
            for (const auto& inside : std::filesystem::directory_iterator(left.path()))
                files.push_back(inside.path().string());
    return files;
}

// A list that lets `reader` read a 0640 file of its owner's and no one else but its group.
inline std::vector<acls::AEntry> LetRead(uid_t reader)
{
    using namespace acls;
    return {{kUserObj, 6}, {kUser, 4, static_cast<std::uint32_t>(reader)}, {kGroupObj, 4}, {kMask, 4}, {kOther, 0}};
}

// Makes the file at path `owner`'s, 0640, with a list that lets kUserC read it and a user attribute.
// False where the file system keeps no lists or user attributes.
inline bool GiveAListAndAnAttribute(const std::string& path, uid_t owner)
{
    return ::chown(path.c_str(), owner, static_cast<gid_t>(owner)) == 0 && ::chmod(path.c_str(), 0640) == 0 &&
           acls::Give(path, LetRead(kUserC)) && ::setxattr(path.c_str(), "user.comment", "harbour", 7, 0) == 0;
}

inline w32::AFileReplacement::AStep endAt;

// Runs body as `saver` (this process's own user: as it is) in a child process that is killed when a
// replacement reaches the step `at`. Whether it was killed there.
inline bool EndedAtStep(uid_t saver, w32::AFileReplacement::AStep at, const std::function<void()>& body)
{
    endAt = at;
    const auto child = [&] {
        w32::AFileReplacement::RunAtEachStep([](w32::AFileReplacement::AStep step) {
            if (step == endAt)
                ::raise(SIGKILL);
        });
        body();
        return 0;
    };
    return (saver == ::geteuid() ? RunInChild(child) : RunAsUser(saver, child)) == -1;
}

} // namespace replaced
