#include "platform/win32/registry.h"

#include "platform/win32/registry_file.h"
#include "platform/win32/registry_text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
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
    // A change at or below this key was made while it was open and is not written yet.
    bool covers = false;
};

KeyHandle userRoot{0, {}};
KeyHandle machineRoot{1, {}};

// A change as a call made it. It is kept until the file holds it, so that it can be made again on what
// another process wrote meanwhile (with the same rules, as if the call came then).
struct AChange {
    enum AKind { createKey, setValue, deleteValue, deleteKey };

    AChange(AKind what, std::vector<std::string> key, std::string valueName = {}, DWORD valueType = 0,
            std::string bytes = {})
        : kind(what), path(std::move(key)), name(std::move(valueName)), type(valueType), data(std::move(bytes))
    {
    }

    AKind kind;
    std::vector<std::string> path; // the key made, changed or deleted
    std::string name;
    DWORD type;
    std::string data;
    size_t existing = 0; // createKey: the levels of the path that must exist (the handle's key)
    // setValue, deleteValue: the value the change replaced, as this run saw it (none: the name held no value).
    bool replacedSome = false;
    DWORD replacedType = 0;
    std::string replacedData;
};

struct Root {
    std::string file; // the store file this tree was read from
    bool loaded = false;   // the file was looked at: read, or found unreadable at the run's first look
    bool refused = false;  // the file could be neither read nor set aside: nothing is written over it
    bool readOnly = false; // the file could not be read at the first look: this run has the defaults and writes nothing
    bool due = false;      // changes wait to be written, also after a write that failed
    bool toldUnwritable = false;
    std::chrono::steady_clock::time_point retryAt{}; // after a failed write: when the event loop's turn tries again
    std::chrono::seconds retryPause{0};               // the pause after the last failed write
    AFileIdentity identity;
    AKey top;
    std::vector<AChange> unsaved; // made since the file was last written, in order
};

// A store that stays unwritable (a text beyond what is ever read, a full disk) is not written again at every
// turn of the event loop: the first retry comes a second after the failure, and each failure in a row doubles
// the pause up to 64 seconds, so that a store that cannot be written costs next to nothing while it lasts.
constexpr std::chrono::seconds kFirstRetryPause{1};
constexpr std::chrono::seconds kLongestRetryPause{64};

std::mutex gLock;
Root gRoots[2];
bool storeNotices = true;

// Open handles, so that a stray number is refused rather than followed.
std::vector<std::unique_ptr<KeyHandle>> gHandles;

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

AKey* LookupLevels(AKey& top, const std::vector<std::string>& path, size_t levels)
{
    return Lookup(top, std::vector<std::string>(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(levels)));
}

// Makes the change on the tree, whole or (when memory runs out) not at all; `changed` tells whether it changed
// anything.
LONG Apply(AKey& top, const AChange& c, bool& changed)
{
    changed = false;
    switch (c.kind) {
    case AChange::createKey:
        if (Lookup(top, c.path))
            return ERROR_SUCCESS;
        // The key below the handle must still exist: a deleted key gets no children.
        if (!LookupLevels(top, c.path, c.existing))
            return ERROR_KEY_DELETED;
        MakePath(top, c.path);
        break;
    case AChange::setValue: {
        AKey* k = Lookup(top, c.path);
        if (!k)
            return ERROR_KEY_DELETED;
        bool added = false;
        AValue& v = k->values.FindOrAdd(c.name, [&] { return AValue(c.name, c.type, c.data); }, added);
        if (!added) {
            if (v.Type() == c.type && v.Data() == c.data)
                return ERROR_SUCCESS;
            v.Set(c.type, c.data);
        }
        break;
    }
    case AChange::deleteValue: {
        AKey* k = Lookup(top, c.path);
        if (!k)
            return ERROR_KEY_DELETED;
        const AValue* v = k->values.Find(c.name);
        if (!v)
            return ERROR_FILE_NOT_FOUND;
        k->values.Erase(v);
        break;
    }
    case AChange::deleteKey: {
        AKey* parent = LookupLevels(top, c.path, c.path.size() - 1);
        PKey* k = parent ? parent->keys.Find(c.path.back()) : nullptr;
        if (!k)
            return ERROR_FILE_NOT_FOUND;
        if (!(*k)->keys.Empty())
            return ERROR_ACCESS_DENIED;
        parent->keys.Erase(k);
        break;
    }
    }
    changed = true;
    return ERROR_SUCCESS;
}

// Notes in a change of a value what its name holds before the change is made.
void NoteReplaced(AKey& top, AChange& c)
{
    if (c.kind != AChange::setValue && c.kind != AChange::deleteValue)
        return;
    AKey* k = Lookup(top, c.path);
    const AValue* v = k ? k->values.Find(c.name) : nullptr;
    c.replacedSome = v != nullptr;
    c.replacedType = v ? v->Type() : 0;
    c.replacedData = v ? std::string(v->Data()) : std::string();
}

// Whether the change's name still holds the value the change replaced (a change of a key always counts as
// current). When it does not, another process wrote the name after this run's change was made: its value is
// the newer one.
bool StillCurrent(AKey& top, const AChange& c)
{
    if (c.kind != AChange::setValue && c.kind != AChange::deleteValue)
        return true;
    AKey* k = Lookup(top, c.path);
    const AValue* v = k ? k->values.Find(c.name) : nullptr;
    if (!v)
        return !c.replacedSome;
    return c.replacedSome && v->Type() == c.replacedType && v->Data() == c.replacedData;
}

// Reads the root's file into its tree and makes the unsaved changes on it again, all aside, so that the root
// changes only once that succeeded (memory that runs out leaves it as it was). A store that cannot be read is
// set aside and the root starts empty; when it cannot be set aside either, the root stays empty and refuses
// changes, so that writing a fresh store never takes the old one's place. A store that cannot be read just now
// stays where it is: at the run's first look the run has the defaults and writes nothing (what it would write
// was made from defaults), and says so once; later (another process replaced the file, and reading the new
// one failed) the root keeps what it read before and the next call reads again. False, with errno telling
// why, when the root was kept. `locked`: the caller holds the store's lock (a second flock of our own on
// another descriptor would wait for ever).
bool Load(Root& r, bool locked)
{
    AKey top;
    AFileIdentity id;
    bool refused = false, readOnly = r.readOnly, read = false;
    // Another process may replace the file while we look at it: then what is there now is read.
    for (int attempt = 0;; ++attempt) {
        const ALoadResult result = LoadFile(r.file, top, id);
        if (result == ALoadResult::loaded) {
            read = true;
            break;
        }
        if (result == ALoadResult::unavailable) {
            if (r.loaded)
                return false;
            if (storeNotices)
                std::fprintf(stderr,
                             "glimmerpress: the settings file %s could not be read (%s); the defaults are used "
                             "and no setting is saved this run\n",
                             r.file.c_str(), std::strerror(errno));
            readOnly = true;
            break;
        }
        if (attempt == 3 || KeepAside(r.file, id, locked, storeNotices) == AsideResult::failed) {
            refused = true;
            break;
        }
    }
    // A change of a value that another process wrote meanwhile is dropped, so that the value it wrote later is
    // not undone by this run's older change (when this run's failed batch is tried again, too). A store set aside
    // holds nothing newer: every change is made on the empty root.
    std::vector<bool> outdated(r.unsaved.size());
    for (size_t i = 0; i < r.unsaved.size(); ++i) {
        bool changed = false;
        if (!read || StillCurrent(top, r.unsaved[i]))
            Apply(top, r.unsaved[i], changed);
        else
            outdated[i] = true;
    }
    size_t kept = 0;
    for (size_t i = 0; i < r.unsaved.size(); ++i) {
        if (outdated[i])
            continue;
        if (kept != i)
            r.unsaved[kept] = std::move(r.unsaved[i]);
        ++kept;
    }
    r.unsaved.erase(r.unsaved.begin() + static_cast<std::ptrdiff_t>(kept), r.unsaved.end());
    r.top = std::move(top);
    r.identity = id;
    r.refused = refused;
    r.readOnly = readOnly;
    r.loaded = true;
    return true;
}

// Brings the root's tree up to date with its file, when another process replaced it. False (errno telling why)
// when the new file could not be read just now: the tree is the one read before.
bool Refresh(Root& r, bool locked)
{
    return (r.loaded && IdentityOf(r.file) == r.identity) || Load(r, locked);
}

// One try at writing the root's changes, under the store's lock and on what the file holds now. When it fails,
// `reason` tells why for a notice (null: said already), perhaps in `why`.
bool TryWrite(Root& r, std::string& why, const char*& reason)
{
    w32::AFileLock lock = LockStore(r.file);
    if (!lock.Held() || !Refresh(r, true)) {
        reason = std::strerror(errno);
        return false;
    }
    if (r.refused) // set aside, or said why not
        return false;
    if (!WriteStore(r.file, r.top, why)) {
        reason = why.c_str();
        // A write can fail once its file holds the name (its close failed). That file is read while the lock
        // still keeps other processes out: the changes it holds are written, and no longer made again over a
        // name another process then sets back to the value a change replaced.
        try {
            (void)Refresh(r, true);
        } catch (...) { // no memory to read it: the next call reads it
        }
        return false;
    }
    r.unsaved.clear();
    r.identity = IdentityOf(r.file);
    return true;
}

// Writes the root's changes. A batch that cannot be written (an unwritable store, a replaced file that cannot be
// read just now, no memory left) stays due with this run's settings in memory, and is tried again with the next
// batch, at the event loop's turn (`loopTurn`) once the retry pause has passed, and when the program ends; the
// failure is said once. Never throws: closes, destructors and the exit handler write batches.
void WriteDue(int index, bool loopTurn = false) noexcept
{
    Root& r = gRoots[index];
    if (!r.due || r.readOnly || r.refused || (loopTurn && std::chrono::steady_clock::now() < r.retryAt))
        return;
    for (auto& h : gHandles)
        if (h->root == index)
            h->covers = false;
    std::string why;
    const char* reason = nullptr;
    try {
        if (TryWrite(r, why, reason)) {
            r.due = false;
            r.retryPause = std::chrono::seconds(0);
            return;
        }
    } catch (...) { // only allocations throw here
        reason = std::strerror(ENOMEM);
    }
    r.retryPause = std::clamp(2 * r.retryPause, kFirstRetryPause, kLongestRetryPause);
    r.retryAt = std::chrono::steady_clock::now() + r.retryPause;
    if (reason && !r.toldUnwritable && storeNotices) {
        std::fprintf(stderr,
                     "glimmerpress: the settings file %s cannot be written (%s); this run's settings are kept and "
                     "written when it can be\n",
                     r.file.c_str(), reason);
        r.toldUnwritable = true;
    }
}

void WriteAllDue(bool loopTurn)
{
    std::lock_guard<std::mutex> g(gLock);
    WriteDue(0, loopTurn);
    WriteDue(1, loopTurn);
}

// A normal end writes every batch that waits, also one that failed a moment ago.
void WriteAllAtExit()
{
    WriteAllDue(false);
}

// The root's tree, up to date with its file (or as read before, when the file cannot be read just now). The
// store of a folder named no longer is written first.
Root& Fresh(int index)
{
    Root& r = gRoots[index];
    std::string file = StoreFile(index);
    if (r.file != file) {
        WriteDue(index);
        Root named;
        named.file = std::move(file);
        r = std::move(named);
    }
    Refresh(r, false);
    return r;
}

// Room for one more item, so that the push_back that follows cannot fail.
template <class V>
void RoomForOne(V& list)
{
    if (list.size() == list.capacity())
        list.reserve(std::max<size_t>(16, 2 * list.capacity()));
}

bool Below(const std::vector<std::string>& key, const std::vector<std::string>& path)
{
    if (key.size() > path.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (!SameName(key[i], path[i]))
            return false;
    return true;
}

// Makes a change and keeps it to be written. The store is written when the last open handle at or above the
// changed key closes (the key opened, its values set, the key closed: one write), at the latest when the
// GUI layer's event loop next turns or the program ends; a change that no open handle leads to (and that no
// handle made now will, `heldOpen`) is written at once. `made` (if given) tells whether it changed anything.
LONG Change(int index, AChange change, bool heldOpen = false, bool* made = nullptr)
{
    Root& r = Fresh(index);
    if (r.refused)
        return ERROR_REGISTRY_IO_FAILED;
    // The change is made on the tree and logged both, or (when memory runs out) neither: a change made and not
    // logged would be lost at the next reading of the file. So the log has room for it first.
    RoomForOne(r.unsaved);
    NoteReplaced(r.top, change);
    bool changed = false;
    const LONG rc = Apply(r.top, change, changed);
    if (made)
        *made = changed;
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    bool covered = heldOpen;
    for (auto& h : gHandles) {
        if (h->root == index && Below(h->path, change.path))
            covered = h->covers = true;
    }
    r.unsaved.push_back(std::move(change)); // into the room made
    r.due = true;
    static const bool atExit = std::atexit(WriteAllAtExit) == 0;
    (void)atExit;
    if (!covered)
        WriteDue(index);
    return ERROR_SUCCESS;
}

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

// A handle not handed out yet, with room for it among the open ones: made before a change, so that a key made
// is never left without the handle that leads to it.
std::unique_ptr<KeyHandle> MakeHandle(int root, std::vector<std::string> path)
{
    auto handle = std::make_unique<KeyHandle>(KeyHandle{root, std::move(path)});
    RoomForOne(gHandles);
    return handle;
}

HKEY HandOut(std::unique_ptr<KeyHandle> handle) noexcept
{
    gHandles.push_back(std::move(handle));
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
    *result = HandOut(MakeHandle(h->root, std::move(path)));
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
    const int root = h->root;
    // The handle made here leads to the new key: the store is written when it closes.
    AChange create(AChange::createKey, path);
    create.existing = h->path.size();
    std::unique_ptr<KeyHandle> made = MakeHandle(root, std::move(path));
    bool created = false;
    const LONG rc = Change(root, std::move(create), true, &created);
    if (rc != static_cast<LONG>(ERROR_SUCCESS))
        return rc;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    made->covers = created;
    *result = HandOut(std::move(made));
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
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    return Change(h->root, AChange(AChange::setValue, h->path, std::move(name), type, std::move(bytes)));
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
    return Change(h->root, AChange(AChange::deleteKey, std::move(path)));
}

LONG RegDeleteValueA(HKEY key, const char* valueName)
{
    std::lock_guard<std::mutex> g(gLock);
    const KeyHandle* h = Resolve(key);
    if (!h)
        return ERROR_INVALID_HANDLE;
    return Change(h->root, AChange(AChange::deleteValue, h->path, valueName ? valueName : ""));
}

LONG RegCloseKey(HKEY key)
{
    std::lock_guard<std::mutex> g(gLock);
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    for (auto it = gHandles.begin(); it != gHandles.end(); ++it) {
        if (reinterpret_cast<HKEY>(it->get()) == key) {
            const int root = (*it)->root;
            const bool covered = (*it)->covers;
            gHandles.erase(it);
            // The last open handle that leads to a change not yet written: the batch is complete.
            bool others = false;
            for (const auto& h : gHandles)
                others = others || (h->root == root && h->covers);
            if (covered && !others)
                WriteDue(root);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_INVALID_HANDLE;
}

void w32::SetStoreNotices(bool on)
{
    storeNotices = on;
}

void w32::WriteSettings()
{
    WriteAllDue(true);
}

std::optional<std::chrono::steady_clock::time_point> w32::SettingsRetryAt()
{
    std::lock_guard<std::mutex> g(gLock);
    std::optional<std::chrono::steady_clock::time_point> at;
    for (const Root& r : gRoots)
        if (r.due && !r.readOnly && !r.refused && r.retryPause.count() > 0 && (!at || r.retryAt < *at))
            at = r.retryAt;
    return at;
}
