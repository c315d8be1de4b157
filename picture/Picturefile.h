// How the picture code reaches files: the name type it takes and the two file accesses of loading and
// saving. Saving writes a temporary file in the target's folder, which replaces the target only once
// everything is written and synced, so a failed save never destroys the old file. The temporary has no
// name until that moment where the file system offers unnamed files: a new target is linked straight
// under its name, an existing one replaced by a rename the moment the temporary is named. A temporary
// that a killed save left behind ("<target>.~" and six letters or digits) is removed by the next save of
// the same target. A target that is a symbolic link is followed: the file it points to is replaced and
// the link stays.
#pragma once

#include "lib/Filename.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The file name the loader and saver take: the program's drive-letter form.
using APictureFileName = AFileName;

// The POSIX path of a name, through the drive table; empty when the name cannot be translated.
std::string PicturePath(const APictureFileName& name);

// Writes one file: Open makes the temporary file (and holds the target against readers of this program;
// a read-only target is refused, as the file layer refuses it), Reserve sets its size up front (a full
// disk shows here), Write appends, Commit syncs it, names it and moves it over the target with the
// target's permissions, and only then closes it. Destroying an uncommitted writer removes the temporary file.
class APictureFileWriter {
public:
    // The points of a save that a test can stop it at: the temporary made (Open), its data synced, its
    // name given just before the rename (not reached by a new target of an unnamed temporary, which is
    // linked under the target's name at once), the target replaced and the file not yet closed.
    enum class AStep { Created, Synced, Named, Replaced };
    // For tests: false makes Open use a named temporary file, as on file systems without unnamed ones.
    static void UseUnnamedTemporaries(bool use);
    // For tests: every save calls `hook` (null: nothing) at each step.
    static void RunAtEachStep(void (*hook)(AStep));

    APictureFileWriter() = default;
    APictureFileWriter(const APictureFileWriter&) = delete;
    APictureFileWriter& operator=(const APictureFileWriter&) = delete;
    ~APictureFileWriter();

    bool Open(const APictureFileName& name);
    bool Reserve(std::uint64_t size);
    bool Write(const void* data, std::size_t count);
    bool Commit();

private:
    void discard();

    std::string target_;
    std::string temp_; // the named temporary; empty while the temporary is unnamed
    int fd_ = -1;
    int lockFd_ = -1;
    unsigned mode_ = 0666;
};

// The whole block written as the file's new content through APictureFileWriter.
bool SavePictureFile(const APictureFileName& name, const void* data, std::size_t count);
