// What every program of the system sets up first, before its first window or file.
#pragma once

namespace w32 {

// Ignores SIGXFSZ: a write past the process's file-size limit then fails with EFBIG, which the writer
// reports (a save keeps the old file), where the signal's default action would end the program. Blocks
// of 128 KB and more are mapped on their own and returned to the system when freed; up to 32 MB of freed
// small blocks stay in the heap.
void PrepareProcess();

} // namespace w32
