// How the picture code reaches files: the name type it takes and the two file accesses of loading and
// saving. Saving replaces the file as a whole through a temporary file in its folder
// (platform/win32/filereplacement.h), so a failed or killed save never destroys the old file and the same
// user's later save of the same file removes what a killed one left, where the file system keeps marks. A symbolic link in the name is followed: the file
// it points to is replaced and the link stays; but a link in a sticky folder that every user may write (as
// /tmp), in any part of the name, only where the system would follow it, the saver's own or the folder
// owner's, and the save is refused otherwise. The new file has the owner, group, mode, access list and
// other extended attributes of the very file it replaced before it takes its name; a new file is the
// saver's, with the permissions the system gives a new file in that folder.
#pragma once

#include "lib/Filename.h"
#include "platform/win32/exceptions.h"
#include "platform/win32/filereplacement.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// The file name the loader and saver take: the program's drive-letter form.
using APictureFileName = AFileName;

// The POSIX path of a name, through the drive table; empty when the name cannot be translated.
std::string PicturePath(const APictureFileName& name);

// Why a save wrote nothing, where more can be said than that the file could not be written.
class EPictureSaveRefused : public _TK::AIOError {
public:
    enum AReason {
        readOnly,     // the file has the read-only flag
        notAFile,     // a folder or another kind of file has the name
        foreignLink,  // another user's link in a folder every user may write
        accessList,   // the file's access list could not be kept
        noSpace,      // the disk (or the user's share of it) is full
        noPermission, // the system refused: permissions, a read-only disk
        noFolder,     // the folder is not there
        changed,      // another program put another file at the name during the save
        othersFile,   // another user's file, which this file system cannot replace keeping it as it was
        keptSaved,    // another program's file that could not go back to the name stays as `kept`; the
                      // name holds the new file, open to its owner alone
        kept,         // as keptSaved, but the name holds neither
        linkLoop,     // the path's symbolic links lead round in a loop
        reasons
    };
    explicit EPictureSaveRefused(AReason why, std::string keptAs = {}) : reason(why), keptAs(std::move(keptAs)) {}
    AReason reason;
    std::string keptAs; // with kept and keptSaved: the name in the file's folder (UTF-8, '/' between parts)
};

// Writes one file: Open makes the temporary file (a read-only target is refused, as the file layer
// refuses it), Reserve sets its size up front (a full disk shows here), Write appends, Commit syncs it,
// names it and moves it over the target, giving it what the target had, and only then closes it. A step
// that fails drops the temporary; ThrowFailure then throws why. Destroying an uncommitted writer removes
// the temporary file.
class APictureFileWriter {
public:
    // The points of a save that a test can stop it at: the temporary made (Open), its data synced, its
    // attributes and its name given before the rename (neither reached by a new target, which is linked
    // under the target's name at once), the target replaced and the displaced file not yet removed.
    using AStep = w32::AFileReplacement::AStep;
    // For tests: false makes Open use a named temporary file, as on file systems without unnamed ones.
    static void UseUnnamedTemporaries(bool use) { w32::AFileReplacement::UseUnnamedTemporaries(use); }
    // For tests: every save (and every other replacement of a file) calls `hook` (null: nothing) at each step.
    static void RunAtEachStep(void (*hook)(AStep)) { w32::AFileReplacement::RunAtEachStep(hook); }

    APictureFileWriter() = default;
    APictureFileWriter(const APictureFileWriter&) = delete;
    APictureFileWriter& operator=(const APictureFileWriter&) = delete;
    ~APictureFileWriter();

    bool Open(const APictureFileName& name);
    bool Reserve(std::uint64_t size);
    bool Write(const void* data, std::size_t count);
    bool Commit();
    // Throws the failure class of the step that failed last.
    [[noreturn]] void ThrowFailure() const;

private:
    bool Failed();

    w32::AFileReplacement file_;
    int error_ = 0;
    bool readOnly_ = false;
};

// The whole block written as the file's new content through APictureFileWriter; throws why it was not.
void SavePictureFile(const APictureFileName& name, const void* data, std::size_t count);
