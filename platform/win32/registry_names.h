// How the settings store names keys and values: compared without ASCII case (a double-byte character
// byte for byte), spelled as created, and bounded as in the store we stand in for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace w32::reg {

// Beyond these a path or name is refused, and a store file that holds one is damaged.
inline constexpr size_t kMaxKeyDepth = 512;        // levels below the root
inline constexpr size_t kMaxKeyNameChars = 255;    // one level's name
inline constexpr size_t kMaxValueNameChars = 16383;

// A lead byte of the Japanese code page: it and the byte after it are one character.
bool IsLead(unsigned char c);

bool SameName(std::string_view a, std::string_view b);

// Equal for every two names that SameName takes for one; keyed afresh in each process.
std::uint32_t NameHash(std::string_view name);

// A SipHash key: its first eight bytes as a little-endian word, then the other eight.
using AHashKey = std::array<std::uint64_t, 2>;

// The rounds of SipHash: compression rounds per word, then finalisation rounds.
enum class ASipRounds { sip13, sip24 };

// The whole 64-bit keyed hash of the folded name that NameHash cuts to 32 bits (there with the process's key
// and SipHash-1-3), under a key and with rounds of the caller's choice: so that the hash can be checked
// against published values.
std::uint64_t KeyedNameHash(std::string_view name, const AHashKey& key, ASipRounds rounds = ASipRounds::sip13);

// Characters in a name, a double-byte character counted once.
size_t NameChars(std::string_view name);

} // namespace w32::reg
