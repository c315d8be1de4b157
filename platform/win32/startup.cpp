#include "platform/win32/startup.h"

#include <csignal>

#include <malloc.h>

void w32::PrepareProcess()
{
    std::signal(SIGXFSZ, SIG_IGN);
    // Large blocks always get a mapping of their own and go back to the system when freed. Left to
    // itself the allocator raises this threshold to the largest block freed so far, and the heap then
    // keeps a picture-sized working buffer for good after the first command that needed one.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Fixing that threshold also fixes the one above which freed memory at the heap's top goes back to the
    // system, at 128 KB. A freed tree of small blocks (the settings store read again) then went back or
    // stayed depending on what else happened to lie at the top, and the next one faulted all its pages in
    // afresh or none. Up to 32 MB of small blocks now stay for reuse.
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
    // Every thread that allocates would otherwise get a heap of its own, each reserving 64 MB of address
    // space: with the row bands' and the toolkit's painting threads, most of what a memory limit allows.
    // Their own allocations are few and small; large blocks are mappings of their own anyway.
    mallopt(M_ARENA_MAX, 2);
}
