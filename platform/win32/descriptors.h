// Whether the process has run out of file descriptors, as a start that failed names its cause: many
// failures at start (a lock, a window's entry, the program file, a thread's event loop) come down to it.
#pragma once

#include <string>

namespace w32 {

// "too few file descriptors: the limit is 16" when fewer than a few more descriptors can be opened now;
// empty otherwise. Opens nothing that it keeps.
std::string DescriptorShortage();

} // namespace w32
