#include "platform/win32/registry_names.h"

namespace w32::reg {

namespace {

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Calls f(byte, isSingle) for each byte of the name; a double-byte character's bytes are not single, so
// they are never folded: folding their trail byte would make two different characters one name.
template <class F>
void ForEachByte(std::string_view name, F f)
{
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (IsLead(c) && i + 1 < name.size()) {
            f(c, false);
            f(static_cast<unsigned char>(name[++i]), false);
        } else {
            f(c, true);
        }
    }
}

} // namespace

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Two names that match walk alike: a lead byte matches only itself, since folding touches A-Z alone.
    size_t i = 0;
    bool same = true;
    ForEachByte(a, [&](unsigned char x, bool single) {
        const auto y = static_cast<unsigned char>(b[i++]);
        same = same && (single ? Fold(x) == Fold(y) : x == y);
    });
    return same;
}

std::uint32_t NameHash(std::string_view name)
{
    std::uint64_t h = 0xcbf29ce484222325ull; // FNV-1a over the folded bytes
    ForEachByte(name, [&](unsigned char c, bool single) {
        h ^= single ? Fold(c) : c;
        h *= 0x100000001b3ull;
    });
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

size_t NameChars(std::string_view name)
{
    size_t n = 0;
    for (size_t i = 0; i < name.size(); ++i, ++n)
        if (IsLead(static_cast<unsigned char>(name[i])) && i + 1 < name.size())
            ++i;
    return n;
}

} // namespace w32::reg
