// The Windows file calls the library uses, over POSIX and the drive table. Paths are in Windows form
// (drive letter, "\" separators, Shift-JIS); every call sets the thread's last error on failure.
//
// Sharing: handles to one file within the process are checked against each other by access and share
// mode as Windows does; across processes a lock on the file keeps writers that share no writing (and
// handles that share nothing) apart from every other opener. Read-only is the owner's write bit, and
// the layer itself refuses to write, delete or remove what carries it, whoever runs the program.
// Symbolic links: listings and attribute queries report a link as a non-directory entry with
// FILE_ATTRIBUTE_REPARSE_POINT and never look through it; deleting one removes the link.
#pragma once

#include "platform/win32/wintypes.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr DWORD FILE_ATTRIBUTE_SPARSE_FILE = 0x200;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr DWORD FILE_ATTRIBUTE_COMPRESSED = 0x800;
constexpr DWORD FILE_ATTRIBUTE_OFFLINE = 0x1000;
constexpr DWORD FILE_ATTRIBUTE_ENCRYPTED = 0x4000;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;

constexpr UINT SEM_FAILCRITICALERRORS = 0x1;

using LPSECURITY_ATTRIBUTES = void*;
using LPOVERLAPPED = void*;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
};

// No system error boxes exist here; the mode is only kept. Returns the previous mode.
UINT SetErrorMode(UINT mode);

// Files only: a directory or any other kind of entry is refused (ERROR_ACCESS_DENIED). CREATE_ALWAYS
// and TRUNCATE_EXISTING cut an existing file only after the sharing checks have passed.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD creation,
                   DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, DWORD* done, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, DWORD* done, LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* high);
// Ends the file at the file pointer; growing it reserves the space, so a full disk is reported here.
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE object);

DWORD GetFileAttributesA(LPCSTR name);
// Only FILE_ATTRIBUTE_READONLY has an effect; a link cannot carry it.
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes);

// Only the pattern "folder\*" is understood. "." and ".." are listed; entries whose names have no
// Windows form are left out.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);

BOOL DeleteFileA(LPCSTR name);
BOOL RemoveDirectoryA(LPCSTR name);

namespace w32 {

// A handle over a descriptor that the layer opened some other way (a new temporary file, say); the
// handle owns it from here on, and its sharing is checked as CreateFileA's would be. A descriptor that
// is not a regular file, or one whose sharing conflicts, is closed and INVALID_HANDLE_VALUE returned.
HANDLE HandleFromDescriptor(int fd, DWORD access, DWORD share);

} // namespace w32

void GetSystemTimeAsFileTime(FILETIME* time);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
