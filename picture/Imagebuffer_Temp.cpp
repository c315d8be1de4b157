#include "picture/Imagebuffer.h"

#include "platform/win32/tempfile.h"

AFileName GetTempDirectory()
{
    char buffer[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, buffer);
    if (length == 0 || length >= MAX_PATH)
        return AFileName();
    return AFileName(buffer, length);
}

AFileName CreateTempFileName(const AFileName& folder, const char* prefix)
{
    const AFileName where = folder.Empty() ? GetTempDirectory() : folder;
    if (where.Empty())
        return AFileName();
    char buffer[MAX_PATH];
    if (GetTempFileNameA(where.CStr(), prefix, 0, buffer) == 0)
        return AFileName();
    return AFileName(buffer);
}
