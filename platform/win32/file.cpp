/*
 * Emulates part of the Windows file API on POSIX. CreateFileA and HandleFromDescriptor wrap a
 * descriptor in a heap AFile that serves as the HANDLE. Register files each one under its device
 * and inode in openFiles, refusing handles whose access and sharing clash with this process's
 * other handles and holding one flock per file against other processes; CloseHandle undoes both.
 * Read, write, seek, size and flush calls work on the AFile's descriptor, while FindFirstFileA
 * returns a different object, an AFind over an open folder. Failures report through SetLastError
 * with Windows codes, mostly from ErrorFromErrno.
 */
#include "platform/win32/file.h"

#include "platform/win32/codec.h"
#include "platform/win32/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Only stored and returned by SetErrorMode; nothing here reads it.
UINT errorMode = 0;

// One open file handle.
struct AFile {
    int fd;
    // Holds only the GENERIC_READ and GENERIC_WRITE bits, masked in Adopt.
    DWORD access;
    DWORD share;
    // Device and inode identify the file in openFiles, whatever name it was opened by.
    dev_t device;
    ino_t inode;
};

// The process's open handles per file, and the lock that keeps other processes out.
struct AOpenFile {
    dev_t device;
    ino_t inode;
    int lockFd; // a duplicate of the first handle's descriptor, holding the lock
    // Set once the lock is exclusive; it is raised from shared but never lowered while handles
    // remain.
    bool exclusiveLock;
    // Every handle of this process on the file, each deleted by CloseHandle.
    std::vector<AFile*> handles;
};

// Guards openFiles; Register, Unregister and IsOpenInProcess hold it throughout.
std::mutex tableMutex;
std::vector<AOpenFile> openFiles;

struct AFind {
    DIR* dir;
    std::string folder; // POSIX folder being listed
};

// Any errno not listed counts as ERROR_ACCESS_DENIED; EWOULDBLOCK, from a non-blocking flock, is a
// sharing violation.
DWORD ErrorFromErrno(int e)
{
    switch (e) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    case EWOULDBLOCK:
        return ERROR_SHARING_VIOLATION;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

bool ToPosix(LPCSTR name, std::string& path)
{
    if (!name)
        return Fail(ERROR_INVALID_PARAMETER);
    return w32::WindowsToPosix(name, path); // sets the last error itself
}

// The path of a Windows-form name and the status of what it names, the link itself for a link; false with
// the last error set when the name does not convert or names nothing.
bool LstatName(LPCSTR name, std::string& path, struct stat& st)
{
    if (!ToPosix(name, path))
        return false;
    if (lstat(path.c_str(), &st) != 0)
        return Fail(ErrorFromErrno(errno));
    return true;
}

AFile* FileOf(HANDLE h)
{
    // Any other value is taken as an AFile made here; nothing checks it.
    if (h == nullptr || h == INVALID_HANDLE_VALUE)
        return nullptr;
    return static_cast<AFile*>(h);
}

// Windows' rule: every handle must share what every other one does.
bool Compatible(DWORD access, DWORD share, const AFile& other)
{
    // Example: with a handle open for reading that shares only reading, a new write request fails
    // at this second test, and a new reader fails at the third unless it shares reading too.
    if ((access & GENERIC_READ) && !(other.share & FILE_SHARE_READ))
        return false;
    if ((access & GENERIC_WRITE) && !(other.share & FILE_SHARE_WRITE))
        return false;
    if ((other.access & GENERIC_READ) && !(share & FILE_SHARE_READ))
        return false;
    if ((other.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE))
        return false;
    return true;
}

// Other processes are kept out by an exclusive lock when this handle shares nothing or writes without
// sharing writing; otherwise by a shared one.
bool NeedsExclusiveLock(DWORD access, DWORD share)
{
    // Example: reading while sharing reading takes a shared lock; writing while sharing only
    // reading, or sharing nothing, takes an exclusive one.
    return share == 0 || ((access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE));
}

// Adds the handle to the table; false with the last error set on a sharing conflict.
bool Register(AFile* file)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    const bool exclusive = NeedsExclusiveLock(file->access, file->share);
    for (AOpenFile& open : openFiles) {
        if (open.device != file->device || open.inode != file->inode)
            continue;
        // Every existing handle is checked before anything changes, so a refusal leaves the entry
        // as it was.
        for (AFile* other : open.handles)
            if (!Compatible(file->access, file->share, *other))
                return Fail(ERROR_SHARING_VIOLATION);
        if (exclusive && !open.exclusiveLock) {
            // The upgrade does not wait: a shared lock held by another process makes it fail at
            // once.
            if (flock(open.lockFd, LOCK_EX | LOCK_NB) != 0)
                return Fail(ERROR_SHARING_VIOLATION);
            open.exclusiveLock = true;
        }
        open.handles.push_back(file);
        return true;
    }
    // The lock sits on a duplicate so that it outlives the first handle's own close. A later open
    // of the same file in this process gets its own open file description, which flock would treat
    // as a separate holder, so only this one descriptor ever locks.
    int lockFd = fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
    if (lockFd < 0)
        return Fail(ErrorFromErrno(errno));
    if (flock(lockFd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        int e = errno;
        close(lockFd);
        // EWOULDBLOCK means another process holds a conflicting lock.
        return Fail(e == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrorFromErrno(e));
    }
    openFiles.push_back({file->device, file->inode, lockFd, exclusive, {file}});
    return true;
}

// The handle of an open plain file (st its status), added to the table. On a sharing conflict the
// descriptor is closed and the result is nullptr, with the last error set.
AFile* Adopt(int fd, DWORD access, DWORD share, const struct stat& st)
{
    AFile* file = new AFile{fd, access & (GENERIC_READ | GENERIC_WRITE), share, st.st_dev, st.st_ino};
    if (!Register(file)) {
        // The error is saved around the cleanup so the caller sees the one Register set.
        DWORD e = GetLastError();
        close(fd);
        delete file;
        SetLastError(e);
        return nullptr;
    }
    return file;
}

// A handle not found in the table is ignored.
void Unregister(AFile* file)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    for (auto it = openFiles.begin(); it != openFiles.end(); ++it) {
        if (it->device != file->device || it->inode != file->inode)
            continue;
        std::erase(it->handles, file);
        // The entry goes with its last handle, so the next open of the file starts a fresh entry
        // and lock.
        if (it->handles.empty()) {
            close(it->lockFd); // releases the lock
            openFiles.erase(it);
        }
        return;
    }
}

// Used by DeleteFileA; only handles of this process are seen.
bool IsOpenInProcess(const struct stat& st)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    for (const AOpenFile& open : openFiles)
        if (open.device == st.st_dev && open.inode == st.st_ino)
            return true;
    return false;
}

FILETIME ToFileTime(const struct timespec& t)
{
    // 100-nanosecond steps since 1601-01-01, UTC.
    const std::uint64_t epochDifference = 11644473600ull;
    // Example: tv_sec 0, the start of 1970, gives 116444736000000000.
    std::uint64_t v = (std::uint64_t(t.tv_sec) + epochDifference) * 10000000ull + std::uint64_t(t.tv_nsec) / 100;
    return FILETIME{DWORD(v), DWORD(v >> 32)};
}

DWORD AttributesOf(const struct stat& st, const char* name)
{
    DWORD a = 0;
    // A link is marked only as a reparse point, with no directory or read-only bit, whatever it
    // points to.
    if (S_ISLNK(st.st_mode)) {
        a |= FILE_ATTRIBUTE_REPARSE_POINT;
    } else {
        if (S_ISDIR(st.st_mode))
            a |= FILE_ATTRIBUTE_DIRECTORY;
        else
            a |= FILE_ATTRIBUTE_ARCHIVE;
        if (!(st.st_mode & S_IWUSR))
            a |= FILE_ATTRIBUTE_READONLY;
    }
    // A leading dot hides a name, except for "." and "..".
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        a |= FILE_ATTRIBUTE_HIDDEN;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

const char* LastComponent(const std::string& path)
{
    size_t i = path.find_last_of('/');
    // The text after the last "/", or all of it when there is none.
    return i == std::string::npos ? path.c_str() : path.c_str() + i + 1;
}

// A directory entry's name in Windows form, or false when it has none.
bool EntryName(const char* utf8, std::string& cp932)
{
    for (const char* c = utf8; *c; ++c) {
        unsigned char b = static_cast<unsigned char>(*c);
        // Names holding a control byte or one of the characters drive translation refuses in a
        // component have no Windows form.
        if (b < 0x20 || b == 0x7F || std::strchr("\\:*?\"<>|", b))
            return false;
    }
    // Staying under MAX_PATH leaves room for the NUL copied with the name into cFileName.
    return w32::Utf8ToCp932(utf8, cp932) && cp932.size() < MAX_PATH;
}

// Reads the next listable entry into data.
bool NextEntry(AFind* find, WIN32_FIND_DATAA* data)
{
    for (;;) {
        errno = 0;
        dirent* e = readdir(find->dir);
        // readdir returns null both at the end and on an error; either ends the listing.
        if (!e)
            return false;
        std::string name;
        // Entries with no Windows form are skipped, not reported.
        if (!EntryName(e->d_name, name))
            continue;
        struct stat st;
        // The entry itself is examined, not a link's target; an entry gone since readdir is
        // skipped.
        if (fstatat(dirfd(find->dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        std::memset(data, 0, sizeof *data);
        data->dwFileAttributes = AttributesOf(st, e->d_name);
        data->ftCreationTime = ToFileTime(st.st_ctim);
        data->ftLastAccessTime = ToFileTime(st.st_atim);
        data->ftLastWriteTime = ToFileTime(st.st_mtim);
        // Only plain files report a size; folders and links report 0.
        std::uint64_t size = S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
        data->nFileSizeHigh = DWORD(size >> 32);
        data->nFileSizeLow = DWORD(size);
        std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
        return true;
    }
}

// Unlinks or removes, making the parent writable where its own read-only flag stands in the way:
// on Windows a folder's read-only flag does not protect what it holds.
int RemoveEntry(const std::string& path, bool directory)
{
    int r = directory ? rmdir(path.c_str()) : unlink(path.c_str());
    if (r != 0 && errno == EACCES) {
        // The parent is the text before the last "/", so "/a" gives "" and then "/".
        std::string parent = path.substr(0, path.find_last_of('/'));
        if (parent.empty())
            parent.assign(1, '/');
        struct stat st;
        // Retried only when the parent lacks the owner's write bit and chmod adds it; the parent
        // is left writable. Otherwise errno is set back to EACCES, since stat or chmod may have
        // replaced it.
        if (stat(parent.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR) && chmod(parent.c_str(), st.st_mode | S_IWUSR) == 0)
            r = directory ? rmdir(path.c_str()) : unlink(path.c_str());
        else
            errno = EACCES;
    }
    return r;
}

} // namespace

UINT SetErrorMode(UINT mode)
{
    UINT previous = errorMode;
    errorMode = mode;
    return previous;
}

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD,
                   HANDLE)
{
    std::string path;
    if (!ToPosix(name, path))
        return INVALID_HANDLE_VALUE;
    // O_NONBLOCK keeps open from waiting on a FIFO, which the checks below then refuse; it is
    // cleared once the file is known to be plain.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
    // Asking for neither bit opens for reading.
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    bool truncate = false;
    switch (creation) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    // Truncation waits until the sharing is settled, below.
    case CREATE_ALWAYS:
        flags |= O_CREAT;
        truncate = true;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        if (!write)
            return Fail(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
        truncate = true;
        break;
    default:
        return Fail(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
    }
    // What exists must be a plain file, and one without the read-only flag when it is to be written.
    struct stat st;
    // stat follows links, so a link to a plain file is opened as that file.
    bool existed = stat(path.c_str(), &st) == 0;
    if (existed) {
        if (!S_ISREG(st.st_mode))
            return Fail(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE;
        if ((write || truncate) && !(st.st_mode & S_IWUSR))
            return Fail(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE;
    }
    // The mode 0666 is narrowed by the umask when the file is created.
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0)
        return Fail(ErrorFromErrno(errno)), INVALID_HANDLE_VALUE;
    // Checked again on the open descriptor, since the name may now lead to something other than
    // what the stat above saw. The read-only test applies only to a file that existed, so a file
    // just created without the owner's write bit can still be written.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (write && !(st.st_mode & S_IWUSR) && existed)) {
        close(fd);
        return Fail(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    AFile* file = Adopt(fd, access, share, st);
    if (!file)
        return INVALID_HANDLE_VALUE;
    // Only now, with the sharing settled, may an existing file lose its contents.
    if (truncate && ftruncate(fd, 0) != 0) {
        DWORD e = ErrorFromErrno(errno);
        // CloseHandle removes the handle from the table and frees it.
        CloseHandle(file);
        return Fail(e), INVALID_HANDLE_VALUE;
    }
    // As on Windows, ERROR_ALREADY_EXISTS tells CREATE_ALWAYS and OPEN_ALWAYS callers that the
    // file was there; success is set explicitly so no earlier code remains.
    SetLastError(existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                   : ERROR_SUCCESS);
    return file;
}

// Takes ownership of fd: on any failure it is closed, here or by Adopt.
HANDLE w32::HandleFromDescriptor(int fd, DWORD access, DWORD share)
{
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            close(fd);
        return Fail(ERROR_INVALID_HANDLE), INVALID_HANDLE_VALUE;
    }
    AFile* file = Adopt(fd, access, share, st);
    if (!file)
        return INVALID_HANDLE_VALUE;
    SetLastError(ERROR_SUCCESS);
    return file;
}

namespace {

// Reads or writes until count bytes are moved, the file ends (reading) or the call fails; done gets the
// bytes moved in every case. The failure's error code comes from errorOf(errno).
template <class Transfer, class ErrorOf>
BOOL MoveBytes(HANDLE h, DWORD access, DWORD count, DWORD* done, Transfer transfer, ErrorOf errorOf)
{
    AFile* file = FileOf(h);
    // Zeroed first, so done is defined on every early failure.
    if (done)
        *done = 0;
    if (!file)
        return Fail(ERROR_INVALID_HANDLE);
    // Checked against the handle's stored read and write bits.
    if (!(file->access & access))
        return Fail(ERROR_ACCESS_DENIED);
    DWORD total = 0;
    while (total < count) {
        // A short transfer just loops for the rest; EINTR retries the same step.
        ssize_t n = transfer(file->fd, total, count - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (done)
                *done = total;
            return Fail(errorOf(errno));
        }
        // Zero ends the loop with TRUE and fewer bytes, which when reading is the end of the file.
        if (n == 0)
            break;
        total += DWORD(n);
    }
    if (done)
        *done = total;
    return TRUE;
}

} // namespace

BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD count, DWORD* done, LPOVERLAPPED)
{
    auto* p = static_cast<char*>(buffer);
    return MoveBytes(
        h, GENERIC_READ, count, done, [p](int fd, DWORD at, DWORD n) { return read(fd, p + at, n); },
        [](int) { return ERROR_READ_FAULT; });
}

BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD count, DWORD* done, LPOVERLAPPED)
{
    auto* p = static_cast<const char*>(buffer);
    return MoveBytes(
        h, GENERIC_WRITE, count, done, [p](int fd, DWORD at, DWORD n) { return write(fd, p + at, n); },
        [](int e) { return e == ENOSPC || e == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT; });
}

DWORD SetFilePointer(HANDLE h, LONG distance, LONG* distanceHigh, DWORD method)
{
    AFile* file = FileOf(h);
    if (!file)
        return Fail(ERROR_INVALID_HANDLE), INVALID_SET_FILE_POINTER;
    // With distanceHigh the two halves form one signed 64-bit distance, so high -1 and low
    // 0xFFFFFFFE give -2; without it, distance is a signed 32-bit value.
    std::int64_t move = distanceHigh ? std::int64_t(std::uint64_t(std::uint32_t(*distanceHigh)) << 32 |
                                                    std::uint32_t(distance))
                                     : std::int64_t(distance);
    std::int64_t base;
    if (method == FILE_BEGIN) {
        base = 0;
    } else if (method == FILE_CURRENT) {
        base = lseek(file->fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        // FILE_END counts from the size fstat reports.
        struct stat st;
        base = fstat(file->fd, &st) == 0 ? st.st_size : -1;
    } else {
        return Fail(ERROR_INVALID_PARAMETER), INVALID_SET_FILE_POINTER;
    }
    if (base < 0)
        return Fail(ERROR_INVALID_HANDLE), INVALID_SET_FILE_POINTER;
    std::int64_t target = base + move;
    if (target < 0)
        return Fail(ERROR_NEGATIVE_SEEK), INVALID_SET_FILE_POINTER;
    // Without a high part the position must fit in a DWORD below INVALID_SET_FILE_POINTER, which
    // it could not be told apart from.
    if (!distanceHigh && target > 0xFFFFFFFEll)
        return Fail(ERROR_INVALID_PARAMETER), INVALID_SET_FILE_POINTER;
    if (lseek(file->fd, off_t(target), SEEK_SET) < 0)
        return Fail(ErrorFromErrno(errno)), INVALID_SET_FILE_POINTER;
    if (distanceHigh)
        *distanceHigh = LONG(std::uint64_t(target) >> 32);
    // ERROR_SUCCESS lets a caller with a high part tell a real low half of 0xFFFFFFFF from
    // INVALID_SET_FILE_POINTER.
    SetLastError(ERROR_SUCCESS);
    return DWORD(target);
}

DWORD GetFileSize(HANDLE h, DWORD* high)
{
    AFile* file = FileOf(h);
    struct stat st;
    if (!file)
        return Fail(ERROR_INVALID_HANDLE), INVALID_FILE_SIZE;
    if (fstat(file->fd, &st) != 0)
        return Fail(ErrorFromErrno(errno)), INVALID_FILE_SIZE;
    std::uint64_t size = std::uint64_t(st.st_size);
    // Without high, a size of 4 GiB or more comes back cut to its low 32 bits.
    if (high)
        *high = DWORD(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return DWORD(size);
}

BOOL SetEndOfFile(HANDLE h)
{
    AFile* file = FileOf(h);
    if (!file)
        return Fail(ERROR_INVALID_HANDLE);
    if (!(file->access & GENERIC_WRITE))
        return Fail(ERROR_ACCESS_DENIED);
    off_t at = lseek(file->fd, 0, SEEK_CUR);
    struct stat st;
    if (at < 0 || fstat(file->fd, &st) != 0)
        return Fail(ERROR_INVALID_HANDLE);
    // When the position lies past the end, posix_fallocate over 0..at lengthens the file to at and
    // backs every block, holes included.
    if (at > st.st_size) {
        // Reserve the blocks now: a disk without room fails here rather than at a later write.
        int e = posix_fallocate(file->fd, 0, at);
        if (e != 0)
            return Fail(e == ENOSPC || e == EDQUOT || e == EFBIG ? ERROR_DISK_FULL : ErrorFromErrno(e));
        return TRUE;
    }
    // At or before the end, the file is cut at the position.
    if (ftruncate(file->fd, at) != 0)
        return Fail(ErrorFromErrno(errno));
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE h)
{
    AFile* file = FileOf(h);
    if (!file)
        return Fail(ERROR_INVALID_HANDLE);
    if (!(file->access & GENERIC_WRITE))
        return Fail(ERROR_ACCESS_DENIED);
    // fdatasync flushes the data and only the metadata needed to read it back.
    if (fdatasync(file->fd) != 0)
        return Fail(errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
    return TRUE;
}

BOOL CloseHandle(HANDLE h)
{
    AFile* file = FileOf(h);
    if (!file)
        return Fail(ERROR_INVALID_HANDLE);
    // Removed from the table before the delete, so no Register can compare against a freed handle.
    Unregister(file);
    close(file->fd);
    delete file;
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR name)
{
    std::string path;
    struct stat st;
    if (!LstatName(name, path, st))
        return INVALID_FILE_ATTRIBUTES;
    // The link itself is described, and the last path component decides whether it is hidden.
    return AttributesOf(st, LastComponent(path));
}

BOOL SetFileAttributesA(LPCSTR name, DWORD attributes)
{
    std::string path;
    struct stat st;
    if (!LstatName(name, path, st))
        return FALSE;
    if (S_ISLNK(st.st_mode)) // changing the mode would change the link's target
        return (attributes & FILE_ATTRIBUTE_READONLY) ? Fail(ERROR_ACCESS_DENIED) : TRUE;
    mode_t mode = st.st_mode & 07777;
    // Example: mode 0664 with READONLY becomes 0444; clearing READONLY then gives 0644, not the
    // old 0664.
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
    // No chmod when nothing changes.
    if (mode != (st.st_mode & 07777) && chmod(path.c_str(), mode) != 0)
        return Fail(ErrorFromErrno(errno));
    return TRUE;
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data)
{
    if (!pattern || !data)
        return Fail(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
    std::string text(pattern);
    // Only "folder\*" is understood: "Z:\tmp\*" lists "/tmp", while "Z:\tmp\*.txt" gives
    // ERROR_FILE_NOT_FOUND.
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\\*") != 0)
        return Fail(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
    std::string folder;
    if (!w32::WindowsToPosix(text.substr(0, text.size() - 2), folder))
        return INVALID_HANDLE_VALUE;
    struct stat st;
    // lstat only tells whether the name exists.
    if (lstat(folder.c_str(), &st) != 0)
        return Fail(ERROR_PATH_NOT_FOUND), INVALID_HANDLE_VALUE;
    // The folder itself may be reached through a link only when named so; opendir never follows a
    // link that a listing reported, because listings report links as non-directories.
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return Fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno)),
               INVALID_HANDLE_VALUE;
    AFind* find = new AFind{dir, folder};
    // A folder none of whose entries is listable yields ERROR_FILE_NOT_FOUND and no handle.
    if (!NextEntry(find, data)) {
        closedir(dir);
        delete find;
        return Fail(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
    }
    return find;
}

BOOL FindNextFileA(HANDLE h, WIN32_FIND_DATAA* data)
{
    if (!h || h == INVALID_HANDLE_VALUE || !data)
        return Fail(ERROR_INVALID_HANDLE);
    // The handle must come from FindFirstFileA; it is cast without a check.
    if (!NextEntry(static_cast<AFind*>(h), data))
        return Fail(ERROR_NO_MORE_FILES);
    return TRUE;
}

BOOL FindClose(HANDLE h)
{
    if (!h || h == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
    AFind* find = static_cast<AFind*>(h);
    closedir(find->dir);
    delete find;
    return TRUE;
}

BOOL DeleteFileA(LPCSTR name)
{
    std::string path;
    struct stat st;
    if (!LstatName(name, path, st))
        return FALSE;
    // A folder is refused; a link is removed itself and skips the read-only and open checks.
    if (S_ISDIR(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    if (!S_ISLNK(st.st_mode)) {
        if (!(st.st_mode & S_IWUSR))
            return Fail(ERROR_ACCESS_DENIED);
        // Windows refuses to delete an open file; here only handles of this process are seen.
        if (IsOpenInProcess(st))
            return Fail(ERROR_SHARING_VIOLATION);
    }
    if (RemoveEntry(path, false) != 0)
        return Fail(ErrorFromErrno(errno));
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR name)
{
    std::string path;
    struct stat st;
    if (!LstatName(name, path, st))
        return FALSE;
    // Because of lstat, a link to a folder fails here too.
    if (!S_ISDIR(st.st_mode))
        return Fail(ERROR_DIRECTORY);
    if (!(st.st_mode & S_IWUSR))
        return Fail(ERROR_ACCESS_DENIED);
    if (RemoveEntry(path, true) != 0)
        return Fail(ErrorFromErrno(errno));
    return TRUE;
}

void GetSystemTimeAsFileTime(FILETIME* time)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    *time = ToFileTime(now);
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* out)
{
    std::uint64_t v = std::uint64_t(fileTime->dwHighDateTime) << 32 | fileTime->dwLowDateTime;
    // A value with the top bit set is refused.
    if (v >> 63)
        return Fail(ERROR_INVALID_PARAMETER);
    std::uint64_t ms = v / 10000;
    std::uint64_t days = ms / 86400000;
    std::uint64_t rest = ms % 86400000;
    // Civil date from days since 1601-01-01 (a Monday), counted from 0000-03-01.
    std::int64_t z = std::int64_t(days) + 584694; // days since 0000-03-01
    // An era is 400 years, 146097 days, after which the calendar repeats.
    std::int64_t era = z / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so 10 and 11 are January and February of the next year, which
    // the (m <= 2) below adds.
    std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    std::int64_t y = yoe + era * 400 + (m <= 2);
    out->wYear = WORD(y);
    out->wMonth = WORD(m);
    out->wDay = WORD(d);
    // Day 0 is a Monday, so adding 1 makes Sunday 0.
    out->wDayOfWeek = WORD((days + 1) % 7);
    out->wHour = WORD(rest / 3600000);
    out->wMinute = WORD(rest / 60000 % 60);
    out->wSecond = WORD(rest / 1000 % 60);
    out->wMilliseconds = WORD(rest % 1000);
    return TRUE;
}
