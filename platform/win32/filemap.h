// File mappings without a file of the caller's behind them. A named block lives in a file of the user's
// runtime folder, where no other user can enter or make a name, and every holder maps that file. It is
// private to the user (made afresh with mode 0600 and no link followed; what stands in its place and is
// not a file of ours closed to others is refused) and vanishes with its last handle, also when its
// holders crashed: every handle holds a shared flock on the block, and a block that nobody holds is
// taken for gone and removed.
#pragma once

#include "platform/win32/kobject.h"

#include <cstddef>
#include <string>

constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0xF001F;

struct SECURITY_ATTRIBUTES;

// Makes a block of the given size (file must be INVALID_HANDLE_VALUE: backed by memory). When the name
// exists already the result is a handle to that block, of the size its maker gave it, and the last
// error is ERROR_ALREADY_EXISTS; otherwise the block is new, zero-filled, and the last error is 0.
HKOBJECT CreateFileMappingA(HANDLE file, SECURITY_ATTRIBUTES* attributes, DWORD protect, DWORD sizeHigh,
                            DWORD sizeLow, LPCSTR name);

// A handle to the existing block of that name, or nullptr (ERROR_FILE_NOT_FOUND).
HKOBJECT OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name);

// Maps bytes of the block from the offset (a multiple of the page size); 0 bytes maps up to the end.
LPVOID MapViewOfFile(HKOBJECT mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, size_t bytes);

BOOL UnmapViewOfFile(LPCVOID view);

namespace w32 {

// The byte length of a view made by MapViewOfFile (0 for anything else), so that a reader can check
// a size field of the block against the memory really there.
size_t ViewSize(LPCVOID view);

// The file in which a block of that name lives (for tests that look at it from outside); empty when the
// runtime folder cannot be used.
std::string SharedMemoryPath(LPCSTR name);

} // namespace w32
