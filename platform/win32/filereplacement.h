// Replacing a file as a whole, as saving a picture and writing the settings store do. The new content
// goes to a temporary file: an unnamed one in the target's folder where the file system offers that (and
// the process can name it later), else one in a folder of the replacement's own beside the target, held
// and marked as the program's, where an unnamed one is named too. Once the file is whole it takes
// everything of the file it replaces (owner and group where the process may give them, mode, access
// list, other extended attributes), read from the held file itself, and only then the target's name, by
// an exchanging rename that proves which file it displaced: so at every instant the name holds the old
// file or the new one as the old one was. The displaced file goes with the replacement's folder. A new
// target (nothing at the name, or nothing any more) is linked there with the permissions the system gives
// any new file in that folder.
//
// A file that the replacement did not write nor found at the name is never removed, unless it is one
// put at the name meanwhile with the very attributes the new file has (as another save of the same file
// leaves it): then the last save wins and it goes with the replacement's folder. Any other the exchange
// brought out goes back to the name, or, should that fail, stays beside it under a name of its own
// (KeptAside). The folder's mark lists the files in it that the replacement may
// drop, each by its number, size and modification time as the replacement left it (where the file system
// may number files anew, by the last two alone), so that a later
// replacement of the same target by the same user removes what a killed one left (its folder, with its
// temporary or the file it replaced) and nothing else: the folder must carry a name no user picks
// ("<target>.~glimmerpress-" and twelve letters or digits), be of the owner this user's new files get
// there, and be held by no replacement still running; what is in it goes only as its mark says, and a
// file in it that the mark does not list (another program's, which a killed replacement could not move
// out) is moved beside the target as the replacement would have moved it. Where the file system keeps no
// marks, a record in the user's private state folder (saverecord.h) says the same; without either, only
// an empty folder goes: nothing proves whose the rest is. A clean-up examines a bounded number of such
// names, so that names others plant in a shared folder cannot make every save slow. The new file takes
// no lock.
//
// The target's folder is held from the start to the end, and every step is made in that folder, wherever
// its path leads meanwhile. Only the file found at the start gives the new file its attributes; another
// file that stands at the name when it is replaced must have the very attributes the new file has (as
// another save of the same file leaves it), else it goes back and the replacement is refused. Where the
// file system has no exchanging rename, only a file of the owner that the file system gives the saver's
// new files is replaced, giving its attributes (on a file system that gives every file one owner, any
// file there). A name found empty at any step gets the new file as a new file.
#pragma once

#include "platform/win32/fd.h"
#include "platform/win32/fileattributes.h"
#include "platform/win32/saverecord.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace w32 {

// A file that a replacement may drop from its folder, as the replacement left it.
struct AOwnFile {
    char kind = 0; // its temporary, or the file it replaced
    ino_t ino = 0;
    off_t size = 0;
    timespec modified {};
    bool numberOnly = false; // an earlier version's mark, which held the number alone
};

// Opens what `path` names (flags as open's), with symbolic links followed in every part of the path as a
// replacement follows them: a link in a sticky folder that every user may write (as /tmp) only where the
// system's rule for such folders would follow it, the link being this user's own or the folder owner's.
// -1 with errno: EACCES for a link so refused, ELOOP for a chain of more than 40, ENOENT for nothing there.
int OpenFollowingLinks(const std::string& path, int flags);

class AFileReplacement {
public:
    // The points of a replacement that a test can stop it at: the temporary made (Begin), its data synced
    // (only where Commit syncs), its attributes given and its name given in the replacement's folder (neither
    // reached by a new target, which is linked under the target's name at once), the target replaced and
    // the displaced file not yet removed.
    enum class AStep { Created, Synced, Prepared, Named, Replaced };
    // The program's own reasons for a failure, beside errno.
    enum class ARefusal {
        none,
        foreignLink, // a link another user planted in a shared folder, which is not followed
        notAFile,    // a folder or another kind of file stands at the name
        accessList,  // the replaced file's access list could not be given to the new one
        changed,     // another file, not as the new one would be, or none, stood at the name when replaced
        othersFile   // another user's file, which cannot be kept as it was without the exchanging rename
    };
    // For tests: false makes Begin use a named temporary file, as on file systems without unnamed ones.
    static void UseUnnamedTemporaries(bool use);
    // For tests: false makes Commit replace as on file systems without the exchanging rename.
    static void UseExchanges(bool use);
    // For tests: every replacement calls `hook` (null: nothing) at each step.
    static void RunAtEachStep(void (*hook)(AStep));
    // For tests: every clean-up calls `hook` (null: nothing) for each name it examines beyond its spelling.
    static void RunAtEachExaminedName(void (*hook)());
    // For tests: every look at a file system's kind finds `kind` (a statfs f_type; 0: the kind the system
    // reports), as a file system the machine cannot mount would report it.
    static void ReportFileSystemKindAs(std::uint32_t kind);
    // For tests: giving a file an access list fails with this error (0: never), as a full disk makes it.
    static void FailAccessListsWith(int error);
    // The calls of a replacement at which a test can act or make the call fail: marking its folder, just
    // made; putting back a file that the exchange brought out and that may not stay replaced; moving such
    // a file out of the folder, beside the target, when it cannot go back; reading the status of a name
    // that the look-up has just opened; reading the attributes the system gave the new temporary.
    enum class ACall { mark, putBack, keepAside, lookUp, freshAttributes };
    // For tests: every replacement calls `hook` (null: nothing) before each such call; a result other than
    // 0 makes the call fail with that error.
    static void RunAtEachCall(int (*hook)(ACall));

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
    // Removes what killed replacements of the target found left and makes the temporary that is to replace
    // it. `newMode` is the mode a new file asks for (as open's: the umask or the folder's default access
    // list applies). False with errno.
    bool Begin(mode_t newMode);
    bool Begin(const std::string& path, mode_t newMode) { return Find(path) && Begin(newMode); }
    // The temporary, open for reading and writing; -1 before Begin and after Commit or Discard.
    int Descriptor() const { return fd_.Get(); }
    // Appends to the temporary; false with errno (ENOSPC for a write that takes nothing).
    bool Write(const void* data, std::size_t count);
    // Syncs the temporary's data when `sync`, gives it the replaced file's owner, mode and attributes,
    // moves it to the target's name and closes it. False with errno (and Refusal()) when the target was not
    // replaced (the old file stays, and nothing else), or when closing the new file failed.
    bool Commit(bool sync);
    // Drops the temporary and the replacement's folder, leaving the target as it was.
    void Discard();
    // Why the last Find, Begin or Commit failed, where the program refused.
    ARefusal Refusal() const { return refusal_; }
    // After a refused Commit: the name, in the target's folder, under which a file that another program
    // put at the target's name meanwhile stays because it could not go back there ("folder/file" when it
    // could not leave the replacement's folder, which then stays with it); empty when none.
    const std::string& KeptAside() const { return kept_; }
    // With KeptAside: whether the target's name holds the new file (then open to its owner alone).
    bool NewFileAtName() const { return newAtName_; }

private:
    enum class AOutcome { done, failed, gone }; // gone: the name was found empty, to be judged again

    bool MakeAside();
    bool MarkAside();
    void ListOwn();
    bool TakeOver(int from);
    bool GiveFresh();
    bool PlaceNew();
    bool MayStayDisplaced();
    bool Exchange();
    void PutBack();
    void KeepAside();
    AOutcome ReplacePlainly();
    bool Replace();
    void Forget();

    AFd folder_;            // the target's folder, from Find to the end
    std::string folderPath_; // its path, where the path found names it plainly (else empty)
    std::string leaf_;      // the target's name in it
    AFd old_;               // the file found at that name, if any (open for reading where it may be)
    struct stat oldStat_ {};
    bool hasOld_ = false;
    bool followed_ = false;
    std::string prefix_;    // the names of the replacement's folders up to their random letters
    AFd aside_;             // the replacement's own folder beside the target (held), from Begin to the end
    std::string asideName_; // its name
    AFd fd_;                // the temporary, in that folder
    bool named_ = false;    // the temporary has a name in that folder
    bool marked_ = false;   // the folder carries the program's mark
    bool listed_ = false;   // which lists the files it may drop (else: anything in it)
    struct stat new_ {};    // the temporary's status as made
    AFileAttributes fresh_; // the attributes the system gave it, as any new file there
    bool given_ = false;    // it has another file's attributes instead
    bool oldGone_ = false;  // the file found could not be read any more
    std::vector<AOwnFile> mayGo_; // the files the replacement may drop from its folder
    ASaveRecord record_;    // where the file system keeps no marks, the user's record of the folder
    std::string kept_;
    bool newAtName_ = false;
    ARefusal refusal_ = ARefusal::none;
};

} // namespace w32
