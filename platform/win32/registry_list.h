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

    // The item of that name, else a new one made by make() and put at the end; `added` tells which. Like every
    // change of the list, it is made whole or, when memory runs out, not at all.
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
        if (!table_.empty() && items_.size() * 2 <= table_.size()) {
            Enter(table_, items_.size() - 1, hash);
        } else if (items_.size() > kLinear) {
            try {
                table_ = Built();
            } catch (...) {
                items_.pop_back();
                throw;
            }
        }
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
            table_ = Built(count);
    }

    // Costs a pass over the list, as the store is written after every change anyway. The table for the items
    // left is made first, so that running out of memory leaves the list as it was.
    void Erase(const T* item)
    {
        const size_t at = static_cast<size_t>(item - items_.data());
        Table table = Built(0, at);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
        table_ = std::move(table);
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

    // The item's position + 1 (0: a free slot) in the low log2(table size) bits, and above them the bits of the
    // name's hash that the slot's place does not tell. Half the size of a whole hash beside the position,
    // so that a large key's table is half as much memory to fault in and cache, while names still seldom
    // need comparing. The position fits, as the table is at most half full.
    using Slot = std::uint32_t;
    using Table = std::vector<Slot, AHugePageAllocator<Slot>>;

    static constexpr size_t kNone = ~size_t(0);

    size_t Mask() const { return table_.size() - 1; }
    static std::uint32_t Tag(const Table& table, std::uint32_t bits)
    {
        const int shift = std::countr_zero(table.size());
        return static_cast<std::uint32_t>((std::uint64_t(bits) >> shift) << shift);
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
        const std::uint32_t tag = Tag(table_, hash);
        for (size_t s = hash & Mask();; s = (s + 1) & Mask()) {
            const Slot slot = table_[s];
            if (slot == 0)
                return kNone;
            const size_t position = (slot & Mask()) - 1;
            if (Tag(table_, slot) == tag && SameName(NameOf(items_[position]), name))
                return position;
        }
    }

    static void Enter(Table& table, size_t position, std::uint32_t hash)
    {
        const size_t mask = table.size() - 1;
        size_t s = hash & mask;
        while (table[s] != 0)
            s = (s + 1) & mask;
        table[s] = Tag(table, hash) | static_cast<std::uint32_t>(position + 1);
    }

    // A table at most half full with `room` items, or none for a short list, for the items without the one at
    // `skip` (kNone: all of them). Made aside, so that running out of memory leaves the list's own.
    Table Built(size_t room = 0, size_t skip = kNone) const
    {
        const size_t count = items_.size() - (skip == kNone ? 0 : 1);
        room = std::max(room, count);
        Table table;
        if (room <= kLinear)
            return table;
        size_t size = 16;
        while (size < room * 2)
            size *= 2;
        table.assign(size, Slot{0});
        for (size_t i = 0; i < items_.size(); ++i)
            if (i != skip)
                Enter(table, i < skip ? i : i - 1, NameHash(NameOf(items_[i])));
        return table;
    }

    AItems items_;
    Table table_;
};

} // namespace w32::reg
