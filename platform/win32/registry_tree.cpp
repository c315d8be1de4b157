#include "platform/win32/registry_tree.h"

namespace w32::reg {

AKey::~AKey()
{
    ANamedList<PKey>::AItems pending = keys.TakeAll();
    while (!pending.empty()) {
        PKey key = std::move(pending.back());
        pending.pop_back();
        for (PKey& child : key->keys.TakeAll())
            pending.push_back(std::move(child));
    } // each key goes with no sub-keys left
}

AKey* Lookup(AKey& top, const std::vector<std::string>& path)
{
    AKey* k = &top;
    for (const auto& name : path) {
        PKey* child = k->keys.Find(name);
        if (!child)
            return nullptr;
        k = child->get();
    }
    return k;
}

AKey& MakePath(AKey& top, const std::vector<std::string>& path)
{
    AKey* k = &top;
    bool added = false;
    for (const auto& name : path)
        k = k->keys.FindOrAdd(name, [&] { return std::make_unique<AKey>(name); }, added).get();
    return *k;
}

} // namespace w32::reg
