// Settings store files at and beyond the store's limits, made in the text form the store reads, for the
// tests and benchmarks that feed them to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace storefiles {

inline constexpr const char* kHeader = "; glimmerpress registry 1\n";

// One key `depth` levels below the root, each level named `part`, with the value "v" = "deep".
inline std::string DeepKey(size_t depth, const std::string& part = "k")
{
    std::string text = kHeader;
    text.reserve(text.size() + depth * (part.size() + 2) + 32);
    text += '[';
    for (size_t i = 0; i < depth; ++i) {
        if (i)
            text += "\\\\";
        text += part;
    }
    text += "]\n\"v\"=1:\"deep\"\n";
    return text;
}

// `count` keys "Siblings\key<n>", each with the value "v" = "<n>".
inline std::string SiblingKeys(size_t count)
{
    std::string text = kHeader;
    char line[96];
    for (size_t i = 0; i < count; ++i) {
        text.append(line, std::snprintf(line, sizeof line, "[Siblings\\\\key%zu]\n\"v\"=1:\"%zu\"\n", i, i));
    }
    return text;
}

// `count` values "<n in hex>" = "x..." in the key "Values", their bytes spread so that the file comes
// to `bytes` when it can (each value holds at least one byte).
inline std::string ManyValues(size_t count, size_t bytes = 0)
{
    std::string text = kHeader;
    text += "[Values]\n";
    char line[64];
    size_t least = text.size();
    for (size_t i = 0; i < count; ++i)
        least += std::snprintf(line, sizeof line, "\"%zx\"=1:\"x\"\n", i);
    const size_t spare = bytes > least && count ? bytes - least : 0;
    text.reserve(least + spare);
    for (size_t i = 0; i < count; ++i) {
        text.append(line, std::snprintf(line, sizeof line, "\"%zx\"=1:\"", i));
        text.append(1 + spare / count + (i < spare % count), 'x');
        text += "\"\n";
    }
    return text;
}

// The slot a name had in a table of 2^18 slots (100,000 names) when the name hash had no key: FNV-1a over
// the folded bytes, its halves folded together.
inline std::uint32_t UnkeyedSlot(std::string_view name)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : name) {
        h ^= c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        h *= 0x100000001b3ull;
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32)) & ((1u << 18) - 1);
}

// `count` values in the key "Values" named as ManyValues names them, but only names whose unkeyed slots lie
// within the first 4,096: with linear probing under that hash, all of them one cluster.
inline std::string CraftedValues(size_t count)
{
    std::string text = std::string(kHeader) + "[Values]\n";
    char name[32];
    for (std::uint64_t i = 0; count > 0; ++i) {
        const int length = std::snprintf(name, sizeof name, "%llx", static_cast<unsigned long long>(i));
        if (UnkeyedSlot(std::string_view(name, length)) < 4096) {
            text.append("\"").append(name, length).append("\"=1:\"x\"\n");
            --count;
        }
    }
    return text;
}

inline bool Write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

} // namespace storefiles
