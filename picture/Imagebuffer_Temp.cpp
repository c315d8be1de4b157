#include "picture/Imagebuffer.h"

#include "lib/Files.h"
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
    // The file is made and closed at once: only its name is wanted.
    _TK::AFilePtr file;
    return CreateTempFile(folder, prefix, file);
}

AFileName CreateTempFile(const AFileName& folder, const char* prefix, _TK::AFilePtr& file)
{
    file.Close();
    const AFileName where = folder.Empty() ? GetTempDirectory() : folder;
    if (where.Empty())
        return AFileName();
    char buffer[MAX_PATH];
    const HANDLE handle = CreateTempFileA(where.CStr(), prefix, buffer);
    if (handle == INVALID_HANDLE_VALUE)
        return AFileName();
    file.Attach(handle, true, true);
    return AFileName(buffer);
}
