// The sub-keys or values of one key: kept in the order they came (the order of the file) and found by
// name in constant time through a table of positions keyed by the folded name's hash.
#pragma once

#include "platform/win32/hugepages.h"
#include "platform/win32/registry_names.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace w32::reg {

// T gives its name through NameOf(const T&), found by argument-dependent lookup.
template <class T>
class ANamedList {
public:
    using AItems = std::vector<T, AHugePageAllocator<T>>;
    using const_iterator = typename AItems::const_iterator;

    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }

    T* Find(std::string_view name)
    {
        const size_t at = Locate(name, table_.empty() ? 0 : NameHash(name));
        return at == kNone ? nullptr : &items_[at];
    }

    // Whether names are found through their hash (NameHash): a list longer than a handful.
    bool Indexed() const { return !table_.empty(); }

    // A hint that the item of the name with this hash is looked for soon: its slot is fetched meanwhile.
    void Prefetch(std::uint32_t hash) const
    {
        if (!table_.empty())
            __builtin_prefetch(&table_[hash & Mask()]);
    }

    // The item of that name, else a new one made by make() and put at the end; `added` tells which.
    template <class Make>
    T& FindOrAdd(std::string_view name, Make make, bool& added)
    {
        return FindOrAdd(name, table_.empty() ? 0 : NameHash(name), make, added);
    }

    // The same for a name whose hash is known.
    template <class Make>
    T& FindOrAdd(std::string_view name, std::uint32_t hash, Make make, bool& added)
    {
        const size_t at = Locate(name, hash);
        added = at == kNone;
        if (!added)
            return items_[at];
        items_.push_back(make());
        if (!table_.empty() && items_.size() * 2 <= table_.size())
            Enter(items_.size() - 1, hash);
        else if (items_.size() > kLinear)
            Rebuild();
        return items_.back();
    }

    // Room for `count` items in all, so that adding that many moves nothing. The room at least doubles, so
    // that a key named again and again with a value each time is not moved at each one.
    void Reserve(size_t count)
    {
        if (count <= items_.capacity())
            return;
        items_.reserve(std::max(count, items_.capacity() * 2));
        if (count > kLinear && count * 2 > table_.size())
            Rebuild(count);
    }

    // Costs a pass over the list, as the store is written after every change anyway.
    void Erase(const T* item)
    {
        items_.erase(items_.begin() + (item - items_.data()));
        Rebuild();
    }

    // The slots that looking up every name in turn visits, in all (the names compared, in a short list):
    // the work the list's names cost, which names that share slots would drive up.
    size_t SlotsVisited() const
    {
        size_t visited = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (table_.empty()) {
                visited += i + 1;
                continue;
            }
            size_t s = NameHash(NameOf(items_[i])) & Mask();
            for (++visited; (table_[s] & Mask()) != i + 1; ++visited)
                s = (s + 1) & Mask();
        }
        return visited;
    }

    // Hands the items over and leaves the list empty.
    AItems TakeAll()
    {
        table_.clear();
        return std::exchange(items_, {});
    }

private:
    // Short lists are searched in turn: most keys hold a handful of names.
    static constexpr size_t kLinear = 8;

    // The item's position + 1 (0: a free slot) in the low Bits() bits, and above them the bits of the
    // name's hash that the slot's place does not tell. Half the size of a whole hash beside the position,
    // so that a large key's table is half as much memory to fault in and cache, while names still seldom
    // need comparing. The position fits, as the table is at most half full.
    using Slot = std::uint32_t;

    static constexpr size_t kNone = ~size_t(0);

    size_t Mask() const { return table_.size() - 1; }
    int Bits() const { return std::countr_zero(table_.size()); }
    std::uint32_t Tag(std::uint32_t bits) const
    {
        return static_cast<std::uint32_t>((std::uint64_t(bits) >> Bits()) << Bits());
    }

    // The position of the item named `name` (whose hash is `hash` when there is a table), or kNone.
    size_t Locate(std::string_view name, std::uint32_t hash) const
    {
        if (table_.empty()) {
            for (size_t i = 0; i < items_.size(); ++i)
                if (SameName(NameOf(items_[i]), name))
                    return i;
            return kNone;
        }
        const std::uint32_t tag = Tag(hash);
        for (size_t s = hash & Mask();; s = (s + 1) & Mask()) {
            const Slot slot = table_[s];
            if (slot == 0)
                return kNone;
            const size_t position = (slot & Mask()) - 1;
            if (Tag(slot) == tag && SameName(NameOf(items_[position]), name))
                return position;
        }
    }

    void Enter(size_t position, std::uint32_t hash)
    {
        size_t s = hash & Mask();
        while (table_[s] != 0)
            s = (s + 1) & Mask();
        table_[s] = Tag(hash) | static_cast<std::uint32_t>(position + 1);
    }

    // A table at most half full with `room` items, or none for a short list.
    void Rebuild(size_t room = 0)
    {
        room = std::max(room, items_.size());
        table_.clear();
        if (room <= kLinear)
            return;
        size_t size = 16;
        while (size < room * 2)
            size *= 2;
        table_.assign(size, Slot{0});
        for (size_t i = 0; i < items_.size(); ++i)
            Enter(i, NameHash(NameOf(items_[i])));
    }

    AItems items_;
    std::vector<Slot, AHugePageAllocator<Slot>> table_;
};

} // namespace w32::reg
