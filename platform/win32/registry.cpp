#include "platform/win32/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What an HKEY stands for: a root and the key's path below it, looked up again at every call, so that
// a handle stays meaningful when another process replaced the store.
struct KeyHandle {
    int root = 0; // 0 HKEY_CURRENT_USER, 1 HKEY_LOCAL_MACHINE
    std::vector<std::string> path;
};

KeyHandle userRoot{0, {}};
KeyHandle machineRoot{1, {}};

constexpr const char* kHeader = "; glimmerpress registry 1";
// A store this large was not written by us: it is taken as damaged rather than read into memory.
constexpr off_t kMaxStoreBytes = 16 * 1024 * 1024;
// Copies of refused stores kept side by side before the oldest names run out.
constexpr int kMaxDamagedCopies = 1000;

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

struct Key {
    std::string name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Key>> keys;
};

struct Identity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};

    bool operator==(const Identity& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

struct Root {
    std::string file; // the store file this tree was read from
    bool loaded = false;
    bool refused = false; // the file could be neither read nor set aside: nothing is written over it
    Identity identity;
    Key top;
};

std::mutex gLock;
Root gRoots[2];

// Double-byte characters (lead bytes of the Japanese code page) compare byte for byte: folding
// their trail byte would make two different characters one name.
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (IsLead(x) && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (x >= 'A' && x <= 'Z')
            x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z')
            y = y - 'A' + 'a';
        if (x != y)
            return false;
    }
    return true;
}

Key* FindChild(Key& k, std::string_view name)
{
    for (auto& c : k.keys)
        if (SameName(c->name, name))
            return c.get();
    return nullptr;
}

Value* FindValue(Key& k, std::string_view name)
{
    for (auto& v : k.values)
        if (SameName(v.name, name))
            return &v;
    return nullptr;
}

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

Identity IdentityOf(const struct stat& st)
{
    Identity id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime = st.st_mtim;
    return id;
}

Identity Stat(const std::string& file)
{
    Identity id;
    struct stat st;
    if (::stat(file.c_str(), &st) == 0)
        id = IdentityOf(st);
    return id;
}

// ---- text form ---------------------------------------------------------------------------------

void Escape(std::string& out, std::string_view bytes)
{
    static const char hex[] = "0123456789abcdef";
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c <= 0x7E) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads escaped text from `in` at `pos` up to (not including) the byte `end`; false on bad input.
bool Unescape(std::string_view in, size_t& pos, char end, std::string& out)
{
    out.clear();
    while (pos < in.size() && in[pos] != end) {
        char c = in[pos++];
        if (c != '\\') {
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E || c == '"')
                return false;
            out += c;
            continue;
        }
        if (pos >= in.size())
            return false;
        char e = in[pos++];
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'x' && pos + 2 <= in.size() && HexDigit(in[pos]) >= 0 && HexDigit(in[pos + 1]) >= 0) {
            out += static_cast<char>(HexDigit(in[pos]) * 16 + HexDigit(in[pos + 1]));
            pos += 2;
        } else {
            return false;
        }
    }
    return pos < in.size();
}

void Serialise(const Key& k, std::string& prefix, std::string& out)
{
    for (const auto& c : k.keys) {
        size_t mark = prefix.size();
        if (!prefix.empty())
            prefix += '\\';
        prefix += c->name;
        out += '[';
        Escape(out, prefix);
        out += "]\n";
        for (const auto& v : c->values) {
            out += '"';
            Escape(out, v.name);
            out += "\"=";
            out += std::to_string(v.type);
            out += ":\"";
            Escape(out, v.data);
            out += "\"\n";
        }
        Serialise(*c, prefix, out);
        prefix.resize(mark);
    }
}

bool SplitPath(std::string_view path, std::vector<std::string>& parts)
{
    parts.clear();
    if (path.empty())
        return true;
    size_t start = 0;
    for (;;) {
        size_t bs = start;
        // The separator is a single-byte "\"; a trail byte 0x5C of a double-byte character is not one.
        while (bs < path.size() && path[bs] != '\\') {
            if (IsLead(static_cast<unsigned char>(path[bs])) && bs + 1 < path.size())
                ++bs;
            ++bs;
        }
        if (bs == start)
            return false; // empty component
        parts.emplace_back(path.substr(start, bs - start));
        if (bs >= path.size())
            return true;
        start = bs + 1;
    }
}

Key& MakePath(Key& top, const std::vector<std::string>& parts)
{
    Key* k = &top;
    for (const auto& p : parts) {
        Key* c = FindChild(*k, p);
        if (!c) {
            k->keys.push_back(std::make_unique<Key>());
            c = k->keys.back().get();
            c->name = p;
        }
        k = c;
    }
    return *k;
}

bool Parse(std::string_view text, Key& top)
{
    size_t pos = 0;
    bool first = true;
    Key* current = nullptr;
    std::string name, data;
    std::vector<std::string> parts;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            return false; // a cut-off last line
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (first) {
            if (line != kHeader)
                return false;
            first = false;
            continue;
        }
        if (line.empty())
            continue;
        size_t p = 1;
        if (line[0] == '[') {
            if (!Unescape(line, p, ']', name) || p + 1 != line.size())
                return false;
            if (!SplitPath(name, parts) || parts.empty())
                return false;
            current = &MakePath(top, parts);
        } else if (line[0] == '"' && current) {
            if (!Unescape(line, p, '"', name))
                return false;
            ++p;
            if (p >= line.size() || line[p] != '=')
                return false;
            ++p;
            unsigned long long type = 0;
            size_t digits = 0;
            while (p < line.size() && line[p] >= '0' && line[p] <= '9' && digits < 10) {
                type = type * 10 + static_cast<unsigned>(line[p] - '0');
                ++p;
                ++digits;
            }
            if (digits == 0 || type > 0xFFFFFFFFull || p + 1 >= line.size() || line[p] != ':' || line[p + 1] != '"')
                return false;
            p += 2;
            if (!Unescape(line, p, '"', data) || p + 1 != line.size())
                return false;
            Value* v = FindValue(*current, name);
            if (!v) {
                current->values.push_back(Value{name, 0, {}});
                v = &current->values.back();
            }
            v->type = static_cast<DWORD>(type);
            v->data = data;
        } else {
            return false;
        }
    }
    return !first;
}

// Reads the file into `top`; false when it exists but cannot be read or parsed. `id` tells what was looked
// at, also when it was refused, so that exactly that file can be set aside. The file is opened without
// waiting (a FIFO or a device in its place must not hold up the program) and read only when it is a
// regular file of a size we could have written.
bool LoadFile(const std::string& file, Key& top, Identity& id)
{
    top = Key{};
    id = Identity{};
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        id = Stat(file);
        return !id.exists;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok)
        id = IdentityOf(st);
    else
        id = Stat(file);
    ok = ok && S_ISREG(st.st_mode) && st.st_size <= kMaxStoreBytes;
    std::string text;
    if (ok) {
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            text.append(buf, static_cast<size_t>(n));
            if (static_cast<off_t>(text.size()) > kMaxStoreBytes) {
                ok = false;
                break;
            }
        }
    }
    ::close(fd);
    if (ok && !text.empty())
        ok = Parse(text, top);
    if (!ok)
        top = Key{};
    return ok;
}

class FileLock {
public:
    explicit FileLock(const std::string& file)
    {
        std::string folder = file.substr(0, file.rfind('/'));
        MakeFolders(folder);
        fd_ = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    static void MakeFolders(const std::string& folder)
    {
        for (size_t p = 1; p <= folder.size(); ++p) {
            if (p == folder.size() || folder[p] == '/')
                ::mkdir(folder.substr(0, p).c_str(), 0700);
        }
    }
    int fd_ = -1;
};

bool storeNotices = true;

enum class AsideResult { keptAside, replaced, failed };

// The first free name of "<file>.damaged", "<file>.damaged.2", ...: an earlier copy is never replaced.
bool RenameToFreeName(const std::string& file, std::string& aside)
{
    for (int number = 1; number <= kMaxDamagedCopies; ++number) {
        aside = file + ".damaged";
        if (number > 1) {
            aside += '.';
            aside += std::to_string(number);
        }
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without the no-replace rename: we hold the store's lock, so a name free now stays
        // free for our rename.
        struct stat st;
        if (::lstat(aside.c_str(), &st) == 0)
            continue;
        return errno == ENOENT && ::rename(file.c_str(), aside.c_str()) == 0;
    }
    errno = EEXIST;
    return false;
}

// A store we refused is renamed aside (under the lock, and only if nobody has replaced it since).
AsideResult KeepAside(const std::string& file, const Identity& seen, bool locked)
{
    std::unique_ptr<FileLock> lock;
    if (!locked) {
        lock = std::make_unique<FileLock>(file);
        if (!lock->Held())
            return AsideResult::failed;
    }
    if (!(Stat(file) == seen))
        return AsideResult::replaced;
    std::string aside;
    if (!RenameToFreeName(file, aside)) {
        if (storeNotices)
            std::fprintf(stderr,
                         "glimmerpress: the settings file %s could not be read nor set aside (%s); "
                         "settings are not saved while it is there\n",
                         file.c_str(), std::strerror(errno));
        return AsideResult::failed;
    }
    if (storeNotices)
        std::fprintf(stderr, "glimmerpress: the settings file %s could not be read; kept as %s\n", file.c_str(),
                     aside.c_str());
    return AsideResult::keptAside;
}

// Brings the root's tree up to date with its file. `locked`: the caller holds the store's lock
// (a second flock of our own on another descriptor would wait for ever). A store that cannot be read
// is set aside and the root starts empty; when it cannot be set aside either, the root stays empty and
// refuses changes, so that writing a fresh store never takes the old one's place.
Root& Fresh(int index, bool locked = false)
{
    Root& r = gRoots[index];
    std::string file = StoreFile(index);
    if (r.loaded && r.file == file && Stat(file) == r.identity)
        return r;
    r.file = file;
    r.refused = false;
    Identity id;
    // Another process may replace the file while we look at it: then what is there now is read.
    for (int attempt = 0;; ++attempt) {
        if (LoadFile(file, r.top, id))
            break;
        if (attempt == 3 || KeepAside(file, id, locked) == AsideResult::failed) {
            r.refused = true;
            break;
        }
    }
    r.identity = id;
    r.loaded = true;
    return r;
}

bool WriteStore(Root& r)
{
    std::string text = kHeader;
    text += '\n';
    std::string prefix;
    Serialise(r.top, prefix, text);
    std::string temp = r.file + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(name.data(), r.file.c_str()) == 0;
    if (!ok)
        ::unlink(name.data());
    return ok;
}

// Runs a change under the store's lock on the current file contents and writes it back.
// `change` gives an error code; the store is written only when it changed something.
template <class F>
LONG Change(int index, F change)
{
    std::string file = StoreFile(index);
    FileLock lock(file);
    if (!lock.Held())
        return ERROR_REGISTRY_IO_FAILED;
    Root& r = Fresh(index, true);
    if (r.refused)
        return ERROR_REGISTRY_IO_FAILED;
    bool changed = false;
    LONG rc = change(r.top, changed);
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    if (!WriteStore(r)) {
        r.loaded = false; // the next call reads the file again, without this change
        return ERROR_REGISTRY_IO_FAILED;
    }
    r.identity = Stat(r.file);
    return ERROR_SUCCESS;
}

Key* Lookup(Key& top, const std::vector<std::string>& parts)
{
    Key* k = &top;
    for (const auto& p : parts) {
        k = FindChild(*k, p);
        if (!k)
            return nullptr;
    }
    return k;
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
    if (!SplitPath(subKey ? subKey : "", rest))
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
    LONG rc = Change(h->root, [&](Key& top, bool& changed) {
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
    Key* k = Lookup(r.top, h->path);
    if (!k)
        return ERROR_KEY_DELETED;
    Value* v = FindValue(*k, valueName ? valueName : "");
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = v->type;
    if (!size)
        return ERROR_SUCCESS;
    DWORD need = static_cast<DWORD>(v->data.size());
    if (data) {
        if (*size < need) {
            *size = need;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, v->data.data(), need);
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
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    std::string name = valueName ? valueName : "";
    return Change(h->root, [&](Key& top, bool& changed) {
        Key* k = Lookup(top, h->path);
        if (!k)
            return ERROR_KEY_DELETED;
        Value* v = FindValue(*k, name);
        if (!v) {
            k->values.push_back(Value{name, type, bytes});
        } else {
            if (v->type == type && v->data == bytes)
                return ERROR_SUCCESS;
            v->type = type;
            v->data = bytes;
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
    return Change(h->root, [&](Key& top, bool& changed) {
        std::vector<std::string> parentPath(path.begin(), path.end() - 1);
        Key* parent = Lookup(top, parentPath);
        Key* k = parent ? FindChild(*parent, path.back()) : nullptr;
        if (!k)
            return ERROR_FILE_NOT_FOUND;
        if (!k->keys.empty())
            return ERROR_ACCESS_DENIED;
        for (auto it = parent->keys.begin(); it != parent->keys.end(); ++it) {
            if (it->get() == k) {
                parent->keys.erase(it);
                break;
            }
        }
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
    return Change(h->root, [&](Key& top, bool& changed) {
        Key* k = Lookup(top, h->path);
        if (!k)
            return ERROR_KEY_DELETED;
        for (auto it = k->values.begin(); it != k->values.end(); ++it) {
            if (SameName(it->name, name)) {
                k->values.erase(it);
                changed = true;
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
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
