// Records of replacements in progress, kept in the user's private state folder for file systems that keep
// no marks on a replacement's folder (ramfs, FAT-like ones): a record tells a later clean-up by the same
// user that a folder spelt like a replacement's is one of its own, and what in it the replacement may drop.
// The records lie in $XDG_STATE_HOME/glimmerpress/saves (else ~/.local/state/glimmerpress/saves), a folder
// of this user alone (mode 0700): one of another owner, or open to others, is not used, and then no record
// is kept; nor is one made, or a folder above it, inside a folder not this user's own (another account's
// home, when run with its HOME). Each record is named after its folder's random letters and held (flock)
// by its replacement from its first writing to its removal, so that one nobody holds is a killed
// replacement's. A record also says where its folder lies (recordplace.h), and the first writing of each
// removes the records nobody holds whose folders went some other way.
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

    // Writes `text` as the record `name` (made, with the folder, at the first writing; a later writing
    // replaces it in one write, so that a kill leaves one text or the other). False with errno; a record
    // that cannot be written whole is removed, and none is held.
    bool Write(const std::string& name, const std::string& text);
    // Whether a record is held.
    bool Held() const { return static_cast<bool>(fd_); }
    // Removes the record: its folder went.
    void Remove();
    // Lets the record go as it stands: its folder stays, for a later clean-up.
    void Keep();
    // The record to be written is of the folder `name` in the folder held as `folder` (whose path is
    // `path`, where known), which the caller holds while the record is: its place is written with it.
    void Of(int folder, const std::string& path, const std::string& name);

    // Holds in `held` the record `name` that no replacement holds, if there is one, and reads its text:
    // false when there is none or it holds none (a replacement killed as it made it). RemoveStale removes
    // it, as its folder goes.
    static bool ReadStale(const std::string& name, std::string& text, AFd& held);
    static void RemoveStale(const std::string& name, const AFd& held);

private:
    AFd folder_;
    AFd fd_;
    std::string name_;
    int of_ = -1;        // the folder that holds the record's folder
    std::string ofPath_; // its path, where known
    std::string ofName_; // the record's folder's name in it
    std::string place_;  // written after the text
};

} // namespace w32
