// Making the program's own folders in a home (the state and settings folders): a process run with another
// account's HOME (root under sudo, for one) must not leave folders of its own there, which that account
// could then neither enter nor remove.
#pragma once

#include <string>

namespace w32 {

// Makes the folder `path` with those above it that are missing, each 0700 and each only inside a folder of
// the running account's own (links on the way are followed, as mkdir follows them). True when `path` is a
// folder, made or found; false with errno otherwise (EACCES where a folder would be made in another's).
bool MakeOwnFolders(const std::string& path);

} // namespace w32
