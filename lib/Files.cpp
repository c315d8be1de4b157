#include "lib/Files.h"

#include <utility>

namespace _TK {

std::uint32_t ASuppressWinMsg::count = 0;

ASuppressWinMsg::ASuppressWinMsg()
{
    if (count == 0)
        SetErrorMode(SEM_FAILCRITICALERRORS);
    ++count;
}

ASuppressWinMsg::~ASuppressWinMsg()
{
    if (--count == 0)
        SetErrorMode(0);
}

} // namespace _TK

bool AUInt128::operator>(const AUInt128& other) const
{
    for (int i = 3; i >= 0; --i)
        if (words[i] != other.words[i])
            return words[i] > other.words[i];
    return false;
}

ADateTime::ADateTime() : date{0, 0, 0}, time{0, 0, 0, 0} {}

ADateTime::ADateTime(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                     std::uint32_t minute, std::uint32_t second, std::uint32_t millisecond)
    : date{year, month, day}, time{hour, minute, second, millisecond}
{
}

ADateTime::ADateTime(const FILETIME& fileTime) : ADateTime()
{
    SYSTEMTIME st;
    if (FileTimeToSystemTime(&fileTime, &st)) {
        date = {st.wYear, st.wMonth, st.wDay};
        time = {st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
    }
}

ADateTime ADateTime::Now()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return ADateTime(now);
}

const DWORD AttributeBits[12] = {
    FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_ARCHIVE,    FILE_ATTRIBUTE_HIDDEN,        FILE_ATTRIBUTE_READONLY,
    FILE_ATTRIBUTE_SYSTEM,    FILE_ATTRIBUTE_TEMPORARY,  FILE_ATTRIBUTE_COMPRESSED,    FILE_ATTRIBUTE_ENCRYPTED,
    FILE_ATTRIBUTE_NORMAL,    FILE_ATTRIBUTE_OFFLINE,    FILE_ATTRIBUTE_REPARSE_POINT, FILE_ATTRIBUTE_SPARSE_FILE,
};

AAttributeFlags AttributeBitsToFlags(DWORD bits)
{
    AAttributeFlags flags;
    for (int i = 0; i < 12; ++i)
        flags.flag[i] = (bits & AttributeBits[i]) ? 0 : 1;
    return flags;
}

DWORD AttributeFlagsToBits(const AAttributeFlags& flags)
{
    DWORD bits = 0;
    for (int i = 0; i < 12; ++i)
        if (flags.flag[i] == 0)
            bits |= AttributeBits[i];
    return bits;
}

AAttributeFlags MakePlainAttributes(bool directory)
{
    return AttributeBitsToFlags(directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE);
}

unsigned char* CopyBytes(unsigned char* destination, const unsigned char* first, const unsigned char* last)
{
    while (first != last)
        *destination++ = *first++;
    return destination;
}

void FillDwords(std::uint32_t* first, std::uint32_t* last, std::uint32_t value)
{
    while (first != last)
        *first++ = value;
}

namespace _TK {
namespace _TW32 {

AFileInfo::AFileInfo(const AMString& fullName, const WIN32_FIND_DATAA& data)
    : name(fullName), attributes(AttributeBitsToFlags(data.dwFileAttributes)),
      size(data.nFileSizeLow, data.nFileSizeHigh), created(data.ftCreationTime), accessed(data.ftLastAccessTime),
      written(data.ftLastWriteTime)
{
}

} // namespace _TW32

AFilePtr::AFilePtr() : handle(INVALID_HANDLE_VALUE), writeFlag(0), exclusiveFlag(0) {}

AFilePtr::~AFilePtr()
{
    Close();
}

bool AFilePtr::Open(const AFileName& name, TFileOpenMode mode, bool exclusive)
{
    if (!HasDriveLetter(name))
        return false;
    Close();
    static const struct {
        DWORD access, creation, share;
    } modes[4] = {
        {GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ},
        {GENERIC_WRITE, CREATE_ALWAYS, FILE_SHARE_READ},
        {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE},
        {GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
    if (mode < 0 || mode > 3)
        return false;
    ASuppressWinMsg guard;
    HANDLE h = CreateFileA(name.CStr(), modes[mode].access, exclusive ? 0 : modes[mode].share, nullptr,
                           modes[mode].creation, FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    handle = h;
    writeFlag = mode != 0;
    exclusiveFlag = exclusive;
    return true;
}

void AFilePtr::Attach(HANDLE file, bool writable, bool exclusive)
{
    Close();
    if (file == INVALID_HANDLE_VALUE)
        return;
    handle = file;
    writeFlag = writable;
    exclusiveFlag = exclusive;
}

void AFilePtr::Close()
{
    if (handle != INVALID_HANDLE_VALUE) {
        ASuppressWinMsg guard;
        if (writeFlag)
            FlushFileBuffers(handle);
        CloseHandle(handle);
    }
    handle = INVALID_HANDLE_VALUE;
    writeFlag = 0;
    exclusiveFlag = 0;
}

bool AFilePtr::Flush()
{
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    return FlushFileBuffers(handle) != FALSE;
}

std::uint32_t AFilePtr::Transfer(void* buffer, std::uint32_t itemSize, std::uint32_t itemCount, bool writing)
{
    if (handle == INVALID_HANDLE_VALUE || itemSize == 0 || itemCount == 0)
        return 0;
    if (writing && !writeFlag)
        return 0;
    const std::uint64_t bytes = std::uint64_t(itemSize) * itemCount;
    if (bytes > 0xFFFFFFFFu) // more than one call can move
        return 0;
    ASuppressWinMsg guard;
    DWORD done = 0;
    BOOL ok = writing ? WriteFile(handle, buffer, DWORD(bytes), &done, nullptr)
                      : ReadFile(handle, buffer, DWORD(bytes), &done, nullptr);
    if (!ok)
        return 0;
    const std::uint32_t items = done / itemSize;
    if (const std::uint32_t rest = done % itemSize)
        Seek(-std::int32_t(rest), 1);
    return items;
}

std::uint32_t AFilePtr::Read(void* buffer, std::uint32_t itemSize, std::uint32_t itemCount)
{
    return Transfer(buffer, itemSize, itemCount, false);
}

std::uint32_t AFilePtr::Write(const void* buffer, std::uint32_t itemSize, std::uint32_t itemCount)
{
    return Transfer(const_cast<void*>(buffer), itemSize, itemCount, true);
}

bool AFilePtr::Seek(std::int32_t offset, int origin)
{
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    return SetFilePointer(handle, offset, nullptr, DWORD(origin)) != INVALID_SET_FILE_POINTER;
}

bool AFilePtr::SeekTo(std::int32_t position)
{
    return Seek(position, 0);
}

bool AFilePtr::Rewind()
{
    return SeekTo(0);
}

bool AFilePtr::GetSize(AUInt128& size)
{
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    ASuppressWinMsg guard;
    DWORD high = 0;
    DWORD low = GetFileSize(handle, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != 0)
        return false;
    size = AUInt128(low, high);
    return true;
}

bool AFilePtr::Truncate(std::int32_t position)
{
    if (!writeFlag)
        return false;
    return SeekTo(position) && SetEndOfFile(handle) != FALSE;
}

} // namespace _TK

bool HasDriveLetter(const AFileName& path)
{
    return path.Length() >= 2 && ::IsAlpha(static_cast<unsigned char>(path.CStr()[0])) && path.CStr()[1] == ':';
}

namespace {

DWORD Attributes(const AFileName& path)
{
    if (!HasDriveLetter(path))
        return INVALID_FILE_ATTRIBUTES;
    _TK::ASuppressWinMsg guard;
    return GetFileAttributesA(path.CStr());
}

bool IsLink(const AFileName& path)
{
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsDirectoryEntry(const SPFileInfo& info)
{
    return info->attributes.flag[0] == 0;
}

bool IsReadOnlyEntry(const SPFileInfo& info)
{
    return info->attributes.flag[3] == 0;
}

bool Less(const SPFileInfo& a, const SPFileInfo& b)
{
    if (a->attributes.flag[0] != b->attributes.flag[0])
        return a->attributes.flag[0] < b->attributes.flag[0];
    return ComparePathNames(AFileName(a->name), AFileName(b->name)) < 0;
}

void Sort(SPFileInfo* a, std::size_t n)
{
    if (n < 8) {
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = i; j > 0 && Less(a[j], a[j - 1]); --j)
                std::swap(a[j], a[j - 1]);
        return;
    }
    const SPFileInfo pivot = a[n / 2];
    std::ptrdiff_t i = 0, j = std::ptrdiff_t(n) - 1;
    while (i <= j) {
        while (Less(a[i], pivot))
            ++i;
        while (Less(pivot, a[j]))
            --j;
        if (i <= j) {
            std::swap(a[i], a[j]);
            ++i;
            --j;
        }
    }
    Sort(a, std::size_t(j + 1));
    Sort(a + i, n - std::size_t(i));
}

} // namespace

bool IsDirectory(const AFileName& path)
{
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const AFileName& path)
{
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool SetFileAttributeFlags(const AFileName& path, const AAttributeFlags& flags)
{
    if (!HasDriveLetter(path))
        return false;
    _TK::ASuppressWinMsg guard;
    return SetFileAttributesA(path.CStr(), AttributeFlagsToBits(flags)) != FALSE;
}

void FindFiles(const AFileName& folder, bool recursive, bool directories, bool files, SPFileInfos& listing)
{
    SPFileInfos folders, plain;
    AFileName pattern = AFileName::Combine(folder, AFileName("*"));
    if (pattern.Empty())
        return;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.CStr(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (data.cFileName[0] == 0 || CompareText(data.cFileName, ".") == 0 || CompareText(data.cFileName, "..") == 0)
                continue;
            AFileName full = AFileName::Combine(folder, AFileName(data.cFileName));
            SPFileInfo info(new _TK::_TW32::AFileInfo(full.Text(), data));
            (IsDirectoryEntry(info) ? folders : plain).push_back(info);
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    if (directories)
        for (const SPFileInfo& info : folders)
            listing.push_back(info);
    if (files)
        for (const SPFileInfo& info : plain)
            listing.push_back(info);
    if (recursive)
        for (const SPFileInfo& info : folders)
            if (info->attributes.flag[10] != 0) // never through a link
                FindFiles(AFileName(info->name), recursive, directories, files, listing);
}

bool ListDirectory(const AFileName& folder, bool recursive, bool directories, bool files, SPFileInfos& listing)
{
    if (!directories && !files)
        return false;
    if (!HasDriveLetter(folder) || !IsDirectory(folder))
        return false;
    _TK::ASuppressWinMsg guard;
    FindFiles(folder, recursive, directories, files, listing);
    SortFileInfos(listing);
    return true;
}

void SortFileInfos(SPFileInfos& listing)
{
    Sort(listing.data(), listing.size());
}

bool EmptyDirectory(const AFileName& folder)
{
    _TK::ASuppressWinMsg guard;
    // A link is removed as itself, never emptied: what it leads to lies outside the tree.
    if (IsLink(folder))
        return false;
    SPFileInfos listing;
    if (!ListDirectory(folder, true, true, true, listing))
        return false;
    for (std::size_t k = listing.size(); k-- > 0;) {
        const SPFileInfo& info = listing[k];
        const AFileName name(info->name);
        const bool directory = IsDirectoryEntry(info);
        if (IsReadOnlyEntry(info) && !SetFileAttributeFlags(name, MakePlainAttributes(directory)))
            return false;
        if (!(directory ? RemoveDirectoryA(name.CStr()) : DeleteFileA(name.CStr())))
            return false;
    }
    return true;
}

bool RemovePath(const AFileName& path)
{
    _TK::ASuppressWinMsg guard;
    if (IsDirectory(path) && !IsLink(path)) {
        if (!EmptyDirectory(path))
            return false;
        if (path.Length() == 2)
            return true; // a drive root is only emptied
        return SetFileAttributeFlags(path, MakePlainAttributes(true)) && RemoveDirectoryA(path.CStr());
    }
    return SetFileAttributeFlags(path, MakePlainAttributes(false)) && DeleteFileA(path.CStr());
}

AFileName ExistingParent(const AFileName& path)
{
    AFileName p = path;
    while (!p.Empty()) {
        if (IsDirectory(p))
            return p;
        AFileName up = p.Directory();
        if (up.Length() >= p.Length())
            break;
        p = up;
    }
    return AFileName::ModuleDirectory(nullptr);
}

bool GetFileSize32(const AFileName& path, std::uint32_t& size)
{
    _TK::AFilePtr file;
    if (!file.Open(path, 0, false))
        return false;
    AUInt128 full;
    if (!file.GetSize(full) || full > AUInt128(0xFFFFFFFFu))
        return false;
    size = full.Low();
    return true;
}

bool LoadFile(const AFileName& path, AByteVector& data)
{
    std::uint32_t size = 0;
    if (!GetFileSize32(path, size))
        return false;
    data.Resize(size, 0);
    _TK::AFilePtr file;
    if (!file.Open(path, 0, false))
        return false;
    if (size == 0)
        return true;
    return file.Read(data.data(), 1, size) == size;
}

bool SaveFile(const AFileName& path, const void* data, std::uint32_t count)
{
    _TK::AFilePtr file;
    // The exclusive open empties an existing file only once no other handle holds it; setting the
    // length first reserves the space, so a full disk fails here and not halfway through.
    if (!file.Open(path, 1, true))
        return false;
    if (!file.Truncate(std::int32_t(count)) || !file.Rewind())
        return false;
    if (file.Write(data, 1, count) != count)
        return false;
    return file.Flush();
}
