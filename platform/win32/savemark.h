// The text of a replacement's mark, which its folder's extended attribute (or, where the file system keeps
// none, the user's record of it) holds: the target's name, a zero, and the files the replacement may drop
// from its folder: "*" for any (before its exchange, only it puts anything there), else each as
// "kind:number:size:seconds:nanoseconds " (an earlier version listed numbers alone). Anyone who may write
// the folder may write its mark: a mark that does not read whole proves nothing.
#pragma once

#include "platform/win32/filereplacement.h"

#include <string>
#include <string_view>
#include <vector>

namespace w32 {

// The kinds of files a replacement lists as its own: its temporary, which may always go, and the file it
// replaced (or displaced), which goes only while the target's name holds a file.
constexpr char kTemporary = 't';
constexpr char kReplaced = 'r';

// The mark of a replacement of the target named leaf: any file may go when mayGo is null.
std::string MarkValue(const std::string& leaf, const std::vector<AOwnFile>* mayGo);

// What a folder's mark (or record) says to a clean-up of the target named leaf.
struct AMark {
    bool ours = false;     // marked for this target (else unmarked, or another target's)
    bool other = false;    // another target's
    bool anything = false; // whatever is in it may go
    bool earlier = false;  // an earlier version's mark, which tells nothing of what is in a folder
    std::vector<AOwnFile> mayGo;
};

// Reads a mark's value; one that does not read whole leaves its folder unmarked.
AMark ParseMark(std::string_view value, const std::string& leaf);

} // namespace w32
