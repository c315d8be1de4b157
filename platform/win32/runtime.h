// The runtime folder that holds what our processes share: the lock files of named mutexes, the entries
// of top-level windows, the message sockets, the shared-memory blocks and the serial counter of window
// handles. It is $XDG_RUNTIME_DIR/glimmerpress; GLIMMERPRESS_RUNTIME_DIR points it elsewhere, which tests
// do so that each run has its own namespace. Without either it is glimmerpress-<uid> in the temporary
// folder ($TMPDIR, else /tmp), a name that another user can take first (a file, a link, a folder of
// theirs): the user's processes then share "glimmerpress-run-<machine>" in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache) instead, and go on doing so once it exists, so that the name given back
// (or taken again) later cannot part them. A process chooses its folder once, at its first need, and keeps
// it for its life. The folder is private to the user (a real folder of ours, mode 0700); one that is not
// is refused, and every call that needs it fails.
#pragma once

#include "platform/win32/filelock.h"
#include "platform/win32/wintypes.h"

#include <string>

namespace w32 {

// The folder, created on first use (and again where it was chosen, when it has been removed). Empty when
// it cannot be made or is not private to us.
std::string RuntimeDirectory();

// Why RuntimeDirectory() is empty, naming the folders that were refused and the reason ("no private runtime
// folder can be had: /tmp/glimmerpress-1000 belongs to user 1001, and /home/a/.cache/glimmerpress-run-<the
// machine's id> cannot be made (Permission denied)"); empty when the folder can be used.
std::string RuntimeDirectoryProblem();

// The next value of the folder's 32-bit serial counter, never 0. Window handles come from it, so they
// are unique in the session. 0 on failure.
DWORD NextSerial();

// A name as one file-name component: letters, digits, "_" and "-" stay, every other byte becomes %XX;
// a long result is cut and ends with a hash of the whole name, so distinct names stay distinct.
std::string EscapeObjectName(const std::string& name);

// An exclusive lock on a file of the runtime folder for the life of the object; never held when the
// folder cannot be used, and a link in the file's place is not followed.
AFileLock LockInFolder(const std::string& fileName);

} // namespace w32
