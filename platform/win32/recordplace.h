// Where a save's record says its folder lies, and the removal of the records whose folders went some other
// way (removed by hand, or with the folder of their picture), which no clean-up of those folders would
// ever reach. The place follows the record's text: the device of the folder that holds the record's folder,
// in decimal, a space, the record's folder's path and a zero; earlier versions, which read the text alone,
// pass over it, and a record of theirs says no place.
#pragma once

#include <string>

namespace w32 {

// The place of the folder `name` in the folder held as `folder`, as a record says it after its text: the
// folder's path is `path`, where known, else the system's; empty when unknown (without /proc, or a path too
// long to leave the text its room in a record).
std::string RecordPlace(int folder, const std::string& path, const std::string& name);

// Removes the records in the records' folder held as `records`, but `own`, that no replacement holds and
// whose folders are gone: nothing is where the record says its folder lay, and the nearest entry above it
// that is there lies on the device the folder lay on (else the folder's file system may just not be
// mounted now). A record that says no place stays.
void RemoveOrphanRecords(int records, const std::string& own);

} // namespace w32
