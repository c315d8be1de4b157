// A program that uses the settings store as the editor does and ends: it reads a value, writes a new one
// and returns from main, so that everything the store holds is freed as at a program's end.
//   registry_helper <key> <value name> <new text> [open]
// With "open" the key is left open: the value is written only by the program's normal end.
// Ends with 0, or 2 when a call failed.
#include "platform/win32/registry.h"

#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "open") == 0))
        return 1;
    HKEY key = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, argv[1], 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        LONG(ERROR_SUCCESS))
        return 2;
    BYTE old[256];
    DWORD size = sizeof old;
    RegQueryValueExA(key, argv[2], nullptr, nullptr, old, &size);
    const LONG rc = RegSetValueExA(key, argv[2], 0, REG_SZ, reinterpret_cast<const BYTE*>(argv[3]),
                                   static_cast<DWORD>(std::strlen(argv[3]) + 1));
    if (argc == 4)
        RegCloseKey(key);
    return rc == LONG(ERROR_SUCCESS) ? 0 : 2;
}
