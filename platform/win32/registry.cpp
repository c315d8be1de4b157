#include "platform/win32/registry.h"

#include "platform/win32/registry_file.h"
#include "platform/win32/registry_text.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

using namespace w32::reg;

// What an HKEY stands for: a root and the key's path below it, looked up again at every call, so that
// a handle stays meaningful when another process replaced the store.
struct KeyHandle {
    int root = 0; // 0 HKEY_CURRENT_USER, 1 HKEY_LOCAL_MACHINE
    std::vector<std::string> path;
};

KeyHandle userRoot{0, {}};
KeyHandle machineRoot{1, {}};

struct Root {
    std::string file; // the store file this tree was read from
    bool loaded = false;
    bool refused = false; // the file could be neither read nor set aside: nothing is written over it
    AFileIdentity identity;
    AKey top;
};

std::mutex gLock;
Root gRoots[2];
bool storeNotices = true;

std::string StoreFolder()
{
    if (const char* dir = std::getenv("GLIMMERPRESS_REGISTRY"); dir && *dir)
        return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/glimmerpress";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (passwd* pw = getpwuid(getuid()))
            home = pw->pw_dir;
    }
    return std::string(home ? home : "") + "/.config/glimmerpress";
}

std::string StoreFile(int root) { return StoreFolder() + (root == 0 ? "/user.reg" : "/machine.reg"); }

// Brings the root's tree up to date with its file. `locked`: the caller holds the store's lock
// (a second flock of our own on another descriptor would wait for ever). A store that cannot be read
// is set aside and the root starts empty; when it cannot be set aside either, the root stays empty and
// refuses changes, so that writing a fresh store never takes the old one's place.
Root& Fresh(int index, bool locked = false)
{
    Root& r = gRoots[index];
    std::string file = StoreFile(index);
    if (r.loaded && r.file == file && IdentityOf(file) == r.identity)
        return r;
    r.file = file;
    r.refused = false;
    AFileIdentity id;
    // Another process may replace the file while we look at it: then what is there now is read.
    for (int attempt = 0;; ++attempt) {
        if (LoadFile(file, r.top, id))
            break;
        if (attempt == 3 || KeepAside(file, id, locked, storeNotices) == AsideResult::failed) {
            r.refused = true;
            break;
        }
    }
    r.identity = id;
    r.loaded = true;
    return r;
}

// Runs a change under the store's lock on the current file contents and writes it back.
// `change` gives an error code; the store is written only when it changed something.
template <class F>
LONG Change(int index, F change)
{
    std::string file = StoreFile(index);
    AFileLock lock(file);
    if (!lock.Held())
        return ERROR_REGISTRY_IO_FAILED;
    Root& r = Fresh(index, true);
    if (r.refused)
        return ERROR_REGISTRY_IO_FAILED;
    bool changed = false;
    LONG rc = change(r.top, changed);
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    if (!WriteStore(r.file, r.top)) {
        r.loaded = false; // the next call reads the file again, without this change
        return ERROR_REGISTRY_IO_FAILED;
    }
    r.identity = IdentityOf(r.file);
    return ERROR_SUCCESS;
}

// Open handles, so that a stray number is refused rather than followed.
std::vector<std::unique_ptr<KeyHandle>> gHandles;

KeyHandle* Resolve(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return &userRoot;
    if (key == HKEY_LOCAL_MACHINE)
        return &machineRoot;
    for (auto& h : gHandles)
        if (reinterpret_cast<HKEY>(h.get()) == key)
            return h.get();
    return nullptr;
}

bool FullPath(const KeyHandle* key, const char* subKey, std::vector<std::string>& out)
{
    std::vector<std::string> rest;
    if (!SplitPath(subKey ? subKey : "", rest, key->path.size()))
        return false;
    out = key->path;
    out.insert(out.end(), rest.begin(), rest.end());
    return true;
}

HKEY NewHandle(int root, std::vector<std::string> path)
{
    gHandles.push_back(std::make_unique<KeyHandle>(KeyHandle{root, std::move(path)}));
    return reinterpret_cast<HKEY>(gHandles.back().get());
}

} // namespace

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, DWORD, PHKEY result)
{
    std::lock_guard<std::mutex> g(gLock);
    const KeyHandle* h = Resolve(key);
    if (!h || !result)
        return !h ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
    std::vector<std::string> path;
    if (!FullPath(h, subKey, path))
        return ERROR_BAD_PATHNAME;
    Root& r = Fresh(h->root);
    if (!Lookup(r.top, path))
        return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(h->root, std::move(path));
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD, char*, DWORD, DWORD, void*, PHKEY result,
                     DWORD* disposition)
{
    std::lock_guard<std::mutex> g(gLock);
    const KeyHandle* h = Resolve(key);
    if (!h || !result)
        return !h ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
    std::vector<std::string> path;
    if (!FullPath(h, subKey, path))
        return ERROR_BAD_PATHNAME;
    bool created = false;
    LONG rc = Change(h->root, [&](AKey& top, bool& changed) {
        if (Lookup(top, path))
            return ERROR_SUCCESS;
        // The key below the handle must still exist: a deleted key gets no children.
        if (!Lookup(top, h->path))
            return ERROR_KEY_DELETED;
        MakePath(top, path);
        changed = created = true;
        return ERROR_SUCCESS;
    });
    if (rc != static_cast<LONG>(ERROR_SUCCESS))
        return rc;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(h->root, std::move(path));
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    std::lock_guard<std::mutex> g(gLock);
    const KeyHandle* h = Resolve(key);
    if (!h || (data && !size))
        return !h ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
    Root& r = Fresh(h->root);
    AKey* k = Lookup(r.top, h->path);
    if (!k)
        return ERROR_KEY_DELETED;
    const AValue* v = k->values.Find(valueName ? valueName : "");
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = v->Type();
    if (!size)
        return ERROR_SUCCESS;
    DWORD need = static_cast<DWORD>(v->Data().size());
    if (data) {
        if (*size < need) {
            *size = need;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, v->Data().data(), need);
    }
    *size = need;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    std::lock_guard<std::mutex> g(gLock);
    const KeyHandle* h = Resolve(key);
    if (!h || (!data && size))
        return !h ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
    std::string name = valueName ? valueName : "";
    if (NameChars(name) > kMaxValueNameChars)
        return ERROR_INVALID_PARAMETER;
    const std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    return Change(h->root, [&](AKey& top, bool& changed) {
        AKey* k = Lookup(top, h->path);
        if (!k)
            return ERROR_KEY_DELETED;
        bool added = false;
        AValue& v = k->values.FindOrAdd(name, [&] { return AValue(name, type, bytes); }, added);
        if (!added) {
            if (v.Type() == type && v.Data() == bytes)
                return ERROR_SUCCESS;
            v.Set(type, bytes);
        }
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteKeyA(HKEY key, const char* subKey)
{
    std::lock_guard<std::mutex> g(gLock);
    const KeyHandle* h = Resolve(key);
    if (!h || !subKey || !*subKey)
        return !h ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
    std::vector<std::string> path;
    if (!FullPath(h, subKey, path))
        return ERROR_BAD_PATHNAME;
    return Change(h->root, [&](AKey& top, bool& changed) {
        std::vector<std::string> parentPath(path.begin(), path.end() - 1);
        AKey* parent = Lookup(top, parentPath);
        PKey* k = parent ? parent->keys.Find(path.back()) : nullptr;
        if (!k)
            return ERROR_FILE_NOT_FOUND;
        if (!(*k)->keys.Empty())
            return ERROR_ACCESS_DENIED;
        parent->keys.Erase(k);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueA(HKEY key, const char* valueName)
{
    std::lock_guard<std::mutex> g(gLock);
    const KeyHandle* h = Resolve(key);
    if (!h)
        return ERROR_INVALID_HANDLE;
    std::string name = valueName ? valueName : "";
    return Change(h->root, [&](AKey& top, bool& changed) {
        AKey* k = Lookup(top, h->path);
        if (!k)
            return ERROR_KEY_DELETED;
        const AValue* v = k->values.Find(name);
        if (!v)
            return ERROR_FILE_NOT_FOUND;
        k->values.Erase(v);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY key)
{
    std::lock_guard<std::mutex> g(gLock);
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    for (auto it = gHandles.begin(); it != gHandles.end(); ++it) {
        if (reinterpret_cast<HKEY>(it->get()) == key) {
            gHandles.erase(it);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_INVALID_HANDLE;
}

void w32::SetStoreNotices(bool on)
{
    storeNotices = on;
}
