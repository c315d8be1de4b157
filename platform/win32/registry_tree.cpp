#include "platform/win32/registry_tree.h"

#include <iterator>
#include <new>

namespace w32::reg {

AKey::~AKey()
{
    ANamedList<PKey>::AItems pending = keys.TakeAll();
    while (!pending.empty()) {
        PKey key = std::move(pending.back());
        pending.pop_back();
        ANamedList<PKey>::AItems below = key->keys.TakeAll();
        if (below.size() > pending.size())
            std::swap(below, pending); // the longer list takes the shorter
        try {
            pending.insert(pending.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
        } catch (const std::bad_alloc&) {
            // No memory to note them: they go one level down at a time (each in the same way), which the depth
            // a store's keys may have never runs out of stack for.
        }
    } // each key goes with no sub-keys left, but for those freed where memory ran out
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
    size_t level = 0;
    for (; level < path.size(); ++level) {
        PKey* child = k->keys.Find(path[level]);
        if (!child)
            break;
        k = child->get();
    }
    if (level == path.size())
        return *k;
    // The missing keys are made aside, the deepest first, and hung on the tree in one step: running out of
    // memory on the way leaves the tree as it was.
    PKey chain = std::make_unique<AKey>(path.back());
    AKey* const made = chain.get();
    bool added = false;
    for (size_t i = path.size() - 1; i > level; --i) {
        PKey parent = std::make_unique<AKey>(path[i - 1]);
        parent->keys.FindOrAdd(path[i], [&] { return std::move(chain); }, added);
        chain = std::move(parent);
    }
    k->keys.FindOrAdd(path[level], [&] { return std::move(chain); }, added);
    return *made;
}

} // namespace w32::reg
