#include "platform/win32/kobject.h"

BOOL CloseHandle(HKOBJECT object)
{
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete object;
    return TRUE;
}
