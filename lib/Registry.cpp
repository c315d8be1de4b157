#include "lib/Registry.h"

#include "platform/win32/registry.h"

namespace _TK {

namespace {

// Closes an opened key at the end of a call.
class AKeyCloser {
public:
    explicit AKeyCloser(HKEY key) : key_(key) {}
    ~AKeyCloser() { RegCloseKey(key_); }
    AKeyCloser(const AKeyCloser&) = delete;
    AKeyCloser& operator=(const AKeyCloser&) = delete;

private:
    HKEY key_;
};

HKEY RootKey(TRegistryRoot root)
{
    return root == rrLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

} // namespace

ARegistry::ARegistry(TRegistryRoot root, const char* baseKey, TRecordEncoding encoding)
    : root_(root), baseKey_(baseKey)
{
    // Held open for the object's life, so that what it writes is written to the file once, when it ends.
    if (RegCreateKeyExA(RootKey(root_), baseKey_.CStr(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &held_, nullptr) != LONG(ERROR_SUCCESS))
        held_ = 0;
    try {
        InitEncoding(encoding);
    } catch (...) { // no destructor closes the key of an object never made
        if (held_)
            RegCloseKey(held_);
        throw;
    }
}

ARegistry::~ARegistry()
{
    if (held_)
        RegCloseKey(held_);
}

AFileName ARegistry::KeyPath(const char* section) const
{
    return AFileName::Combine(baseKey_, AFileName(section));
}

bool ARegistry::Read(const char* section, const char* name, char* buffer, uint32_t& size)
{
    const AFileName path = KeyPath(section);
    HKEY key = 0;
    if (path.Empty() || RegOpenKeyExA(RootKey(root_), path.CStr(), 0, KEY_READ, &key) != LONG(ERROR_SUCCESS))
        return false;
    AKeyCloser closer(key);
    DWORD n = size;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &n) != LONG(ERROR_SUCCESS))
        return false;
    size = n;
    return true;
}

bool ARegistry::Write(const char* section, const char* name, const char* data, uint32_t size)
{
    const AFileName path = KeyPath(section);
    if (path.Empty())
        return false;
    HKEY key = 0;
    if (RegOpenKeyExA(RootKey(root_), path.CStr(), 0, KEY_WRITE, &key) != LONG(ERROR_SUCCESS) &&
        RegCreateKeyExA(RootKey(root_), path.CStr(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != LONG(ERROR_SUCCESS))
        return false;
    AKeyCloser closer(key);
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), size) == LONG(ERROR_SUCCESS);
}

bool ARegistry::DeleteKey(const char* section)
{
    const AFileName path = KeyPath(section);
    return !path.Empty() && RegDeleteKeyA(RootKey(root_), path.CStr()) == LONG(ERROR_SUCCESS);
}

bool ARegistry::DeleteValue(const char* section, const char* name)
{
    const AFileName path = KeyPath(section);
    HKEY key = 0;
    if (path.Empty() || RegOpenKeyExA(RootKey(root_), path.CStr(), 0, KEY_WRITE, &key) != LONG(ERROR_SUCCESS))
        return false;
    AKeyCloser closer(key);
    return RegDeleteValueA(key, name) == LONG(ERROR_SUCCESS);
}

} // namespace _TK
