// Files, folders and directory entries over the platform's file calls: an owner of one file handle
// with four open modes, whole-file load and save, existence tests, recursive listings, deletion of a
// file or a folder tree, and the nearest existing folder of a path. Nothing here throws except for
// memory; failures are false results. Every path must begin with a drive letter and a colon.
#pragma once

#include "lib/Containers.h"
#include "lib/Filename.h"
#include "lib/Mstring.h"
#include "platform/win32/file.h"

#include <cstdint>

namespace _TK {

// Counted guard: the outermost one switches the system's critical-error boxes off, and back on at its end.
class ASuppressWinMsg {
public:
    ASuppressWinMsg();
    ~ASuppressWinMsg();
    ASuppressWinMsg(const ASuppressWinMsg&) = delete;
    ASuppressWinMsg& operator=(const ASuppressWinMsg&) = delete;
    static std::uint32_t Count() { return count; }

private:
    static std::uint32_t count;
};

} // namespace _TK

// 0 read an existing file; 1 write a new or emptied file; 2 read and write an existing file;
// 3 read and write a new or emptied file.
typedef int TFileOpenMode;

// An unsigned number of four 32-bit words, lowest first.
class AUInt128 {
public:
    AUInt128(std::uint32_t low, std::uint32_t high) : words{low, high, 0, 0} {}
    explicit AUInt128(std::uint32_t value = 0) : words{value, 0, 0, 0} {}
    std::uint32_t Low() const { return words[0]; }
    bool operator>(const AUInt128& other) const;
    std::uint32_t words[4];
};

struct ADate {
    std::uint32_t year, month, day;
};

struct ATime {
    std::uint32_t hour, minute, second, millisecond;
};

// A point in time in UTC; the day of the week is not kept.
class ADateTime {
public:
    ADateTime();
    ADateTime(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour, std::uint32_t minute,
              std::uint32_t second, std::uint32_t millisecond);
    explicit ADateTime(const FILETIME& time);
    static ADateTime Now();
    ADate date;
    ATime time;
};

namespace _TK {

class AFilePtr {
public:
    AFilePtr();
    ~AFilePtr();
    AFilePtr(const AFilePtr&) = delete;
    AFilePtr& operator=(const AFilePtr&) = delete;

    bool Open(const AFileName& name, TFileOpenMode mode, bool exclusive);
    // Takes over a handle opened elsewhere (a new temporary file), closing the file held before.
    void Attach(HANDLE file, bool writable, bool exclusive);
    void Close();
    bool Flush();
    // Whole items read or written; the file pointer ends after the last whole item.
    std::uint32_t Read(void* buffer, std::uint32_t itemSize, std::uint32_t itemCount);
    std::uint32_t Write(const void* buffer, std::uint32_t itemSize, std::uint32_t itemCount);
    bool Seek(std::int32_t offset, int origin);
    bool SeekTo(std::int32_t position);
    bool Rewind();
    bool GetSize(AUInt128& size);
    // Ends (or extends, reserving the space) the file at position.
    bool Truncate(std::int32_t position);
    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }

    HANDLE handle;
    std::uint8_t writeFlag;
    std::uint8_t exclusiveFlag;

private:
    std::uint32_t Transfer(void* buffer, std::uint32_t itemSize, std::uint32_t itemCount, bool writing);
};

namespace _TW32 {

// The 12 attribute flags, in the order of AttributeBits: 0 when the attribute is set, 1 when not.
struct AAttributeFlags {
    unsigned char flag[12];
};

// One directory entry.
struct AFileInfo {
    AFileInfo(const AMString& fullName, const WIN32_FIND_DATAA& data);
    AMString name;
    AAttributeFlags attributes;
    AUInt128 size;
    ADateTime created;
    ADateTime accessed;
    ADateTime written;
};

} // namespace _TW32
} // namespace _TK

using AAttributeFlags = _TK::_TW32::AAttributeFlags;
typedef _TK::ASharedPtr<_TK::_TW32::AFileInfo> SPFileInfo;
typedef _TK::_CVec<SPFileInfo, _TK::_CAl<SPFileInfo>> SPFileInfos;
typedef _TK::_CVec<unsigned char, _TK::_CAl<unsigned char>> AByteVector;

// DIRECTORY, ARCHIVE, HIDDEN, READONLY, SYSTEM, TEMPORARY, COMPRESSED, ENCRYPTED, NORMAL, OFFLINE,
// REPARSE_POINT, SPARSE_FILE.
extern const DWORD AttributeBits[12];
AAttributeFlags AttributeBitsToFlags(DWORD bits);
DWORD AttributeFlagsToBits(const AAttributeFlags& flags);
// Only DIRECTORY (directory) or only ARCHIVE (file).
AAttributeFlags MakePlainAttributes(bool directory);

unsigned char* CopyBytes(unsigned char* destination, const unsigned char* first, const unsigned char* last);
void FillDwords(std::uint32_t* first, std::uint32_t* last, std::uint32_t value);

// At least two bytes, a letter, then ":".
bool HasDriveLetter(const AFileName& path);

bool IsDirectory(const AFileName& path);
bool IsFile(const AFileName& path);
bool SetFileAttributeFlags(const AFileName& path, const AAttributeFlags& flags);
// Appends the entries below folder: per folder its directories, then its files, in find order; links
// are entries of their own and never listed through.
void FindFiles(const AFileName& folder, bool recursive, bool directories, bool files, SPFileInfos& listing);
bool ListDirectory(const AFileName& folder, bool recursive, bool directories, bool files, SPFileInfos& listing);
// Directories before files, each in path order.
void SortFileInfos(SPFileInfos& listing);
bool EmptyDirectory(const AFileName& folder);
bool RemovePath(const AFileName& path);
AFileName ExistingParent(const AFileName& path);
bool GetFileSize32(const AFileName& path, std::uint32_t& size);
bool LoadFile(const AFileName& path, AByteVector& data);
bool SaveFile(const AFileName& path, const void* data, std::uint32_t count);
