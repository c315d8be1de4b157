// The system's temporary folder and unique temporary files, in the program's Windows form.
#pragma once

#include "platform/win32/wintypes.h"

// The temporary folder with a final "\": $TMPDIR when it names an existing folder by an absolute path,
// else /tmp, in Windows form. Returns the length written (without the terminating zero); when the
// buffer is too small, the size it needs (with the zero) and nothing written; 0 on failure.
DWORD GetTempPathA(DWORD bufferSize, LPSTR buffer);

// Creates a new empty file "folder\<prefix><6 characters>" with mkstemp (mode 0600) and writes its full
// name (at most MAX_PATH bytes with the zero) to tempFileName. Only unique == 0 is supported. The folder
// must be ours or root's (its owner can replace any entry), and one that others may write into must carry
// the sticky bit, so that nobody else can put a file or a link of their own under the name made here.
// Returns 1, or 0 on failure.
UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName);

// The same, keeping the file open: a handle for reading and writing that shares nothing, on the very file
// mkstemp made, so that what is written can never go through a name someone replaced meanwhile.
// INVALID_HANDLE_VALUE on failure (no file is left then, and tempFileName is empty).
HANDLE CreateTempFileA(LPCSTR pathName, LPCSTR prefixString, LPSTR tempFileName);
