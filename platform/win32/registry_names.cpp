#include "platform/win32/registry_names.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>

#include <sys/random.h>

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

// A keyed hash (SipHash with C compression and D finalisation rounds): with a key of the process's own, names
// chosen to share a slot of one process's tables are spread in another's, so that a file of names costs what
// its size does.
template <int C, int D>
class ANameHasher {
public:
    explicit ANameHasher(const AHashKey& key)
        : v0_(key[0] ^ 0x736f6d6570736575ull), v1_(key[1] ^ 0x646f72616e646f6dull),
          v2_(key[0] ^ 0x6c7967656e657261ull), v3_(key[1] ^ 0x7465646279746573ull)
    {
    }

    // Up to eight bytes at once, the first in the low bits; only where whole words were added before.
    void AddWord(std::uint64_t word, size_t bytes)
    {
        count_ += static_cast<std::uint32_t>(bytes);
        if (bytes == 8)
            Compress(word);
        else
            word_ = word;
    }

    void Add(unsigned char c)
    {
        word_ |= std::uint64_t(c) << (8 * (count_ & 7));
        if ((++count_ & 7) == 0) {
            Compress(word_);
            word_ = 0;
        }
    }

    std::uint64_t Finish()
    {
        Compress(word_ | std::uint64_t(count_) << 56);
        v2_ ^= 0xff;
        for (int i = 0; i < D; ++i)
            Round();
        return v0_ ^ v1_ ^ v2_ ^ v3_;
    }

private:
    void Round()
    {
        v0_ += v1_;
        v1_ = std::rotl(v1_, 13) ^ v0_;
        v0_ = std::rotl(v0_, 32);
        v2_ += v3_;
        v3_ = std::rotl(v3_, 16) ^ v2_;
        v0_ += v3_;
        v3_ = std::rotl(v3_, 21) ^ v0_;
        v2_ += v1_;
        v1_ = std::rotl(v1_, 17) ^ v2_;
        v2_ = std::rotl(v2_, 32);
    }

    void Compress(std::uint64_t m)
    {
        v3_ ^= m;
        for (int i = 0; i < C; ++i)
            Round();
        v0_ ^= m;
    }

    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t word_ = 0;
    std::uint32_t count_ = 0;
};

const AHashKey& ProcessKey()
{
    static const AHashKey key = [] {
        AHashKey made{};
        if (::getrandom(made.data(), sizeof made, 0) != static_cast<ssize_t>(sizeof made)) {
            std::random_device random;
            for (std::uint64_t& k : made)
                k = std::uint64_t(random()) << 32 | random();
        }
        return made;
    }();
    return key;
}

// The hash of the folded name.
template <int C, int D>
std::uint64_t Hash(std::string_view name, const AHashKey& key)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x80 * kOnes;
    ANameHasher<C, D> hasher(key);
    // Eight bytes at a time while they are all ASCII, A-Z folded together: each byte's top bit tells whether
    // it is at least 'A', and whether it is beyond 'Z' (no carry crosses bytes below 0x80).
    size_t i = 0;
    for (;; i += 8) {
        const size_t bytes = std::min<size_t>(8, name.size() - i);
        std::uint64_t word = 0;
        if (bytes > 0)
            std::memcpy(&word, name.data() + i, bytes);
        if (word & kHigh)
            break; // a double-byte character: byte by byte from here
        const std::uint64_t upper = (word + kOnes * (0x80 - 'A')) & ~(word + kOnes * (0x80 - 'Z' - 1)) & kHigh;
        hasher.AddWord(word | upper >> 2, bytes);
        if (bytes < 8)
            return hasher.Finish();
    }
    ForEachByte(name.substr(i), [&](unsigned char c, bool single) { hasher.Add(single ? Fold(c) : c); });
    return hasher.Finish();
}

std::uint32_t Folded(std::uint64_t h) { return static_cast<std::uint32_t>(h ^ (h >> 32)); }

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
    return Folded(Hash<1, 3>(name, ProcessKey()));
}

std::uint64_t KeyedNameHash(std::string_view name, const AHashKey& key, ASipRounds rounds)
{
    return rounds == ASipRounds::sip24 ? Hash<2, 4>(name, key) : Hash<1, 3>(name, key);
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
