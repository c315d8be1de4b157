// Replacing a file as a whole, as saving a picture and writing the settings store do. The new content goes
// to a temporary file in the target's folder, which replaces the target by a rename only once it is whole,
// so that a failure or a kill never destroys the old file. Where the file system offers unnamed files the
// temporary has no name until that moment: a new target is linked straight under its name, an existing one
// replaced by a rename the moment the temporary is named. A temporary that a killed replacement left behind
// is removed by the next replacement of the same target, and nothing else is: it must carry a name no user
// picks ("<target>.~glimmerpress-" and twelve letters or digits), the program's mark where the file system
// keeps marks (an extended attribute set before it has a name), be a regular file of this user with no other
// name, and be held by no replacement still running.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace w32 {

// The file that replacing `path` replaces: symbolic links in its last place are followed (a relative link
// from its own folder), so that the file a link points to is replaced and the link stays. A link in a
// sticky folder that every user may write (as /tmp) is followed only where the system's rule for such
// folders would follow it: the link is this user's own or the folder owner's. False with errno EACCES for a
// link so refused, ELOOP for a chain of more than 40, or why a link could not be read.
bool FollowLinks(std::string& path);

class AFileReplacement {
public:
    // The points of a replacement that a test can stop it at: the temporary made (Begin), its data synced,
    // its name given just before the rename (not reached by a new target of an unnamed temporary, which is
    // linked under the target's name at once), the target replaced and the file not yet closed.
    enum class AStep { Created, Synced, Named, Replaced };
    // For tests: false makes Begin use a named temporary file, as on file systems without unnamed ones.
    static void UseUnnamedTemporaries(bool use);
    // For tests: every replacement calls `hook` (null: nothing) at each step.
    static void RunAtEachStep(void (*hook)(AStep));

    AFileReplacement() = default;
    AFileReplacement(const AFileReplacement&) = delete;
    AFileReplacement& operator=(const AFileReplacement&) = delete;
    ~AFileReplacement();

    // Removes the stale temporaries of `target` (a path whose links are followed already) and makes the
    // temporary that is to replace it. The new file gets the mode, owner and group of the target as it is
    // now, where the process may give them; `newMode` where there is no target yet. False with errno.
    bool Begin(const std::string& target, mode_t newMode);
    // The temporary, open for reading and writing; -1 before Begin and after Commit or Discard.
    int Descriptor() const { return fd_; }
    // Appends to the temporary; false with errno (ENOSPC for a write that takes nothing).
    bool Write(const void* data, std::size_t count);
    // Syncs the temporary's data when `sync`, gives it the target's mode and owner and moves it over the
    // target, then closes it. False with errno when the target was not replaced (nothing is left then), or
    // when closing the new file failed.
    bool Commit(bool sync);
    // Drops the temporary, leaving the target as it was.
    void Discard();

private:
    void Settle();

    std::string target_;
    std::string prefix_; // the temporary's name up to its random letters
    std::string temp_;   // the named temporary; empty while the temporary is unnamed
    int fd_ = -1;
    mode_t mode_ = 0;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

} // namespace w32
