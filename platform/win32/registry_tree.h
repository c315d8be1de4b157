// The settings store in memory: a tree of keys, each with its values and sub-keys.
#pragma once

#include "platform/win32/registry_list.h"
#include "platform/win32/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace w32::reg {

// A value: its name, type and exactly the bytes stored. Name and bytes share one string, so that most
// values take no memory beyond the key's list (a store may hold a million of them).
class AValue {
public:
    AValue(std::string_view name, DWORD type, std::string_view data) : type_(type)
    {
        bytes_.reserve(name.size() + data.size());
        bytes_.append(name).append(data);
        nameSize_ = static_cast<std::uint32_t>(name.size());
    }
    std::string_view Name() const { return std::string_view(bytes_).substr(0, nameSize_); }
    std::string_view Data() const { return std::string_view(bytes_).substr(nameSize_); }
    DWORD Type() const { return type_; }
    void Set(DWORD type, std::string_view data)
    {
        type_ = type;
        bytes_.replace(nameSize_, std::string::npos, data);
    }

private:
    std::string bytes_;
    std::uint32_t nameSize_ = 0;
    DWORD type_ = 0;
};

class AKey;
using PKey = std::unique_ptr<AKey>;

class AKey {
public:
    AKey() = default;
    explicit AKey(std::string keyName) : name(std::move(keyName)) {}
    // Frees the whole tree below without recursing, so that no depth of keys runs out of stack; where memory runs
    // out, a level at a time within the depth a store may have, so that it never fails for memory.
    ~AKey();
    AKey(AKey&&) = default;
    AKey& operator=(AKey&&) = default;

    std::string name;
    ANamedList<AValue> values;
    ANamedList<PKey> keys;
};

inline std::string_view NameOf(const AValue& v) { return v.Name(); }
inline std::string_view NameOf(const PKey& k) { return k->name; }

// The key at the end of the path below top, or null.
AKey* Lookup(AKey& top, const std::vector<std::string>& path);

// The key at the end of the path, made with every missing key on the way: all of them, or when memory runs out
// none.
AKey& MakePath(AKey& top, const std::vector<std::string>& path);

} // namespace w32::reg
