// Version information of a file: the layer finds the version block that gp_version_block
// (cmake/VersionBlock.cmake) embeds in an executable, in any file that holds one.
#pragma once

#include "platform/win32/wintypes.h"

// The size of the file's version block, or 0 (last error set) when the file has none or cannot be
// read. `handle` is set to 0.
// A file without a version block.
inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, DWORD* handle);

// Copies the version block into `data`, which holds `size` bytes (at least the size above).
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);

// Looks up "\VarFileInfo\Translation" (4 bytes: language, code page, little endian) or
// "\StringFileInfo\<language><code page as 8 hex digits>\<key>" (the text; its length counts the
// terminating zero, and is 0 for an empty text) in a block read above. Names ignore ASCII case.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);
