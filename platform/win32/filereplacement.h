// Replacing a file as a whole, as saving a picture and writing the settings store do. The new content goes
// to a temporary file in the target's folder, which replaces the target by a rename only once it is whole,
// so that a failure or a kill never destroys the old file. Where the file system offers unnamed files the
// temporary has no name until that moment: a new target is linked straight under its name, an existing one
// replaced by a rename the moment the temporary is named. A temporary that a killed replacement left behind
// is removed by a later replacement of the same target, and nothing else is: it must carry a name no user
// picks ("<target>.~glimmerpress-" and twelve letters or digits), the program's mark where the file system
// keeps marks (an extended attribute set before it has a name), be a regular file of this user with no other
// name, and be held by no replacement still running. A clean-up examines a bounded number of such names, so
// that names others plant in a shared folder cannot make every save slow.
//
// The target's folder is held from the start to the end, and every step (the temporary, its name, the
// rename, a discard) is made in that folder, wherever its path leads meanwhile. The file replaced is held
// too: the new file takes the owner, group, mode, access list and other extended attributes of exactly the
// file that the rename displaced (an exchanging rename proves which one), and a new file (or one whose
// predecessor went or changed meanwhile) is this user's, with the mode the umask leaves.
#pragma once

#include "platform/win32/fd.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace w32 {

// Opens what `path` names (flags as open's), with symbolic links followed in every part of the path as a
// replacement follows them: a link in a sticky folder that every user may write (as /tmp) only where the
// system's rule for such folders would follow it, the link being this user's own or the folder owner's.
// -1 with errno: EACCES for a link so refused, ELOOP for a chain of more than 40, ENOENT for nothing there.
int OpenFollowingLinks(const std::string& path, int flags);

class AFileReplacement {
public:
    // The points of a replacement that a test can stop it at: the temporary made (Begin), its data synced,
    // its name given just before the rename (not reached by a new target of an unnamed temporary, which is
    // linked under the target's name at once), the target replaced and the file not yet closed.
    enum class AStep { Created, Synced, Named, Replaced };
    // The program's own reasons for a failure, beside errno.
    enum class ARefusal {
        none,
        foreignLink, // a link another user planted in a shared folder, which is not followed
        notAFile,    // a folder or another kind of file stands at the name
        accessList   // the replaced file's access list could not be given to the new one
    };
    // For tests: false makes Begin use a named temporary file, as on file systems without unnamed ones.
    static void UseUnnamedTemporaries(bool use);
    // For tests: false makes Commit replace as on file systems without the exchanging rename.
    static void UseExchanges(bool use);
    // For tests: every replacement calls `hook` (null: nothing) at each step.
    static void RunAtEachStep(void (*hook)(AStep));
    // For tests: every clean-up calls `hook` (null: nothing) for each name it examines beyond its spelling.
    static void RunAtEachExaminedName(void (*hook)());
    // For tests: giving a file an access list fails with this error (0: never), as a full disk makes it.
    static void FailAccessListsWith(int error);

    AFileReplacement() = default;
    AFileReplacement(const AFileReplacement&) = delete;
    AFileReplacement& operator=(const AFileReplacement&) = delete;
    ~AFileReplacement();

    // Finds the file that replacing `path` replaces, following links as OpenFollowingLinks does, and holds
    // its folder and the file (when there is one; a folder or another kind of file there is refused). False
    // with errno and Refusal().
    bool Find(const std::string& path);
    // The status of the file found, as it was found; null when there was none.
    const struct stat* Existing() const { return hasOld_ ? &oldStat_ : nullptr; }
    // Whether the path led through a link in its last part.
    bool FollowedALink() const { return followed_; }
    // Removes the stale temporaries of the target found and makes the temporary that is to replace it.
    // `newMode` is the mode a new file asks for (as open's), less the umask. False with errno.
    bool Begin(mode_t newMode);
    bool Begin(const std::string& path, mode_t newMode) { return Find(path) && Begin(newMode); }
    // The temporary, open for reading and writing; -1 before Begin and after Commit or Discard.
    int Descriptor() const { return fd_.Get(); }
    // Appends to the temporary; false with errno (ENOSPC for a write that takes nothing).
    bool Write(const void* data, std::size_t count);
    // Syncs the temporary's data when `sync`, moves it over the target and gives it the replaced file's
    // owner, mode and attributes, then closes it. False with errno (and Refusal()) when the target was not
    // replaced (nothing is left then), or when closing the new file failed.
    bool Commit(bool sync);
    // Drops the temporary, leaving the target as it was.
    void Discard();
    // Why the last Find, Begin or Commit failed, where the program refused.
    ARefusal Refusal() const { return refusal_; }

private:
    bool NameTemporary();
    bool ReplaceHeld(bool& displaced);
    bool ReplaceAsNew();
    bool TakeOver();
    void Forget();

    AFd folder_;          // the target's folder, from Find to the end
    std::string leaf_;    // the target's name in it
    AFd old_;             // the file found at that name, if any (O_PATH)
    struct stat oldStat_ {};
    bool hasOld_ = false;
    bool followed_ = false;
    std::string prefix_;  // the temporary's name up to its random letters
    std::string temp_;    // the temporary's name in the folder; empty while it is unnamed
    AFd fd_;              // the temporary
    mode_t newMode_ = 0600;
    ARefusal refusal_ = ARefusal::none;
};

} // namespace w32
