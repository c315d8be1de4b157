// A program that ends a batch of settings in a way that cannot write it, goes on and ends normally:
//   settings_end_helper <how>
// object    a settings object ends while memory is spent
// close     a key is closed while memory is spent
// readonly  the store's folder is read-only for a moment (file modes count also for root)
// exit      the program ends while memory is spent, the key still open
// It sets "Software\Test\global" / "kept" = "1", checks that the value reads back afterwards (before the end
// for "exit") and returns 0, so that the exit handler writes what waits; 2 when a call failed, 3 when the value
// does not read back, 4 when file modes cannot be made to count.
#include "lib/Registry.h"
#include "platform/win32/registry.h"
#include "support/child_process.h"
#include "support/failing_allocations.h"

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace {

constexpr const char* kKey = "Software\\Test\\global";

bool ReadsBack()
{
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != LONG(ERROR_SUCCESS))
        return false;
    char value[8] = {};
    DWORD size = sizeof value;
    const LONG rc = RegQueryValueExA(key, "kept", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc == LONG(ERROR_SUCCESS) && std::strcmp(value, "1") == 0;
}

// Opens the key and sets the value; the key stays open. 0 when the call failed.
HKEY SetValue()
{
    HKEY key = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
            LONG(ERROR_SUCCESS) ||
        RegSetValueExA(key, "kept", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2) != LONG(ERROR_SUCCESS))
        return 0;
    return key;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    const char* how = argv[1];
    if (std::strcmp(how, "object") == 0) {
        _TK::ARegistry store(_TK::rrCurrentUser, "Software\\Test", _TK::reSjis);
        if (!store.WriteString("global", "kept", "1"))
            return 2;
        spentmemory::SpendMemoryAfter(0);
    } else if (std::strcmp(how, "close") == 0) {
        const HKEY key = SetValue();
        if (!key)
            return 2;
        spentmemory::SpendMemoryAfter(0);
        RegCloseKey(key);
    } else if (std::strcmp(how, "readonly") == 0) {
        const char* folder = std::getenv("GLIMMERPRESS_REGISTRY");
        if (!HonourFilePermissions())
            return 4;
        ::chmod(folder, 0555);
        const HKEY key = SetValue();
        if (key)
            RegCloseKey(key);
        ::chmod(folder, 0755);
        if (!key)
            return 2;
    } else if (std::strcmp(how, "exit") == 0) {
        if (!SetValue())
            return 2;
        if (!ReadsBack())
            return 3;
        spentmemory::SpendMemoryAfter(0);
        return 0;
    } else {
        return 1;
    }
    spentmemory::RestoreMemory();
    return ReadsBack() ? 0 : 3;
}
