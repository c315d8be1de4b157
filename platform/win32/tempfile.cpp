#include "platform/win32/tempfile.h"

#include "platform/win32/drives.h"
#include "platform/win32/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

bool IsFolder(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

DWORD GetTempPathA(DWORD bufferSize, LPSTR buffer)
{
    const char* env = std::getenv("TMPDIR");
    std::string posix = env && env[0] == '/' && IsFolder(env) ? std::string(env) : std::string("/tmp");
    std::string windows;
    if (!w32::PosixToWindows(posix, windows)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    if (windows.empty() || windows.back() != '\\')
        windows += '\\';
    if (windows.size() + 1 > bufferSize)
        return DWORD(windows.size() + 1);
    std::memcpy(buffer, windows.c_str(), windows.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return DWORD(windows.size());
}

namespace {

// The work of GetTempFileNameA: the new file's descriptor (open for reading and writing) and its POSIX
// path, or -1 with the last error set.
int MakeTempFile(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName, std::string& posixPath)
{
    if (!pathName || !tempFileName || unique != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    std::string folder(pathName);
    while (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    std::string posixFolder;
    if (!w32::WindowsToPosix(folder, posixFolder)) // sets the last error
        return -1;
    struct stat st;
    if (stat(posixFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return -1;
    }
    // The folder's owner may replace any entry in it, sticky bit or not: only ours or root's will do.
    if (st.st_uid != geteuid() && st.st_uid != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    // Windows uses at most three characters of the prefix; so do we.
    std::string prefix(prefixString ? prefixString : "");
    if (prefix.size() > 3)
        prefix.resize(3);
    for (char c : prefix)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80) {
            SetLastError(ERROR_INVALID_NAME);
            return -1;
        }
    const std::string windowsName = folder + '\\' + prefix + "XXXXXX";
    if (windowsName.size() + 1 > MAX_PATH || windowsName.size() > w32::kMaxWindowsPath) {
        SetLastError(ERROR_INVALID_NAME);
        return -1;
    }
    std::string pattern = posixFolder;
    if (pattern.empty() || pattern.back() != '/')
        pattern += '/';
    pattern += prefix + "XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
        return -1;
    }
    // mkstemp fills the six places with ASCII letters and digits; the Windows name takes the same ones.
    std::string result = windowsName;
    std::memcpy(&result[result.size() - 6], &pattern[pattern.size() - 6], 6);
    std::memcpy(tempFileName, result.c_str(), result.size() + 1);
    posixPath = std::move(pattern);
    SetLastError(ERROR_SUCCESS);
    return fd;
}

} // namespace

UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName)
{
    std::string posixPath;
    const int fd = MakeTempFile(pathName, prefixString, unique, tempFileName, posixPath);
    if (fd < 0)
        return 0;
    close(fd);
    return 1;
}

HANDLE CreateTempFileA(LPCSTR pathName, LPCSTR prefixString, LPSTR tempFileName)
{
    std::string posixPath;
    const int fd = MakeTempFile(pathName, prefixString, 0, tempFileName, posixPath);
    if (fd < 0)
        return INVALID_HANDLE_VALUE;
    const HANDLE file = w32::HandleFromDescriptor(fd, GENERIC_READ | GENERIC_WRITE, 0);
    if (file == INVALID_HANDLE_VALUE) {
        unlink(posixPath.c_str());
        tempFileName[0] = '\0';
    }
    return file;
}
