// Records of replacements in progress, kept in the user's private state folder for file systems that keep
// no marks on a replacement's folder (ramfs, FAT-like ones): a record tells a later clean-up by the same
// user that a folder spelt like a replacement's is one of its own, and what in it the replacement may drop.
// The records lie in $XDG_STATE_HOME/glimmerpress/saves (else ~/.local/state/glimmerpress/saves), a folder
// of this user alone (mode 0700): one of another owner, or open to others, is not used, and then no record
// is kept; nor is one made, or a folder above it, inside a folder not this user's own (another account's
// home, when run with its HOME). Each record is named after its folder's random letters and held (flock)
// by its replacement from its first writing to its removal, so that one nobody holds is a killed
// replacement's; it also says where its folder lies, so that one whose folder went otherwise goes too.
#pragma once

#include "platform/win32/fd.h"

#include <string>

namespace w32 {

class ASaveRecord {
public:
    ASaveRecord() = default;
    ASaveRecord(const ASaveRecord&) = delete;
    ASaveRecord& operator=(const ASaveRecord&) = delete;
    ~ASaveRecord() { Keep(); }

    // The record to be written is of the folder `name` in the folder held as `folder` (which the caller
    // holds while the record is): where it lies is written with the record, for RemoveOrphans.
    void Of(int folder, const std::string& name);
    // Writes `text` as the record `name` (made, with the folder, at the first writing; a later writing
    // replaces it in one write, so that a kill leaves one text or the other). False with errno. The first
    // writing removes the records that no replacement holds whose folders are gone (RemoveOrphans).
    bool Write(const std::string& name, const std::string& text);
    // Whether a record is held.
    bool Held() const { return static_cast<bool>(fd_); }
    // Removes the record: its folder went.
    void Remove();
    // Lets the record go as it stands: its folder stays, for a later clean-up.
    void Keep();

    // Holds in `held` the record `name` that no replacement holds, if there is one, and reads its text:
    // false when there is none or it holds none (a replacement killed as it made it). RemoveStale removes
    // it, as its folder goes.
    static bool ReadStale(const std::string& name, std::string& text, AFd& held);
    static void RemoveStale(const std::string& name, const AFd& held);
    // Removes the records in the records' folder `records`, but `own`, that no replacement holds and whose
    // folders are gone: where the record says its folder lay, nothing is, and the nearest folder above
    // that is there is on the device its folder was on (else the folder's file system may just not be
    // mounted now). A record that does not say where its folder lay (an earlier version's) stays.
    static void RemoveOrphans(int records, const std::string& own);

private:
    AFd folder_;
    AFd fd_;
    std::string name_;
    int of_ = -1;          // the folder that holds the record's folder
    std::string ofName_;   // the record's folder's name in it
    std::string location_; // where the record's folder lies, as written after its text
};

} // namespace w32
