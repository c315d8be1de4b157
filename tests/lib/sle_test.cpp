#include "lib/Sle.h"

#include "platform/win32/exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Compress(const Bytes& input, SleProgressFunc progress = nullptr, bool* ok = nullptr)
{
    Bytes block(input.size() + 12);
    std::uint32_t size = 0;
    bool result = SleCompress(input.data(), std::uint32_t(input.size()), block.data(), size, progress);
    if (ok)
        *ok = result;
    block.resize(result ? size : 0);
    return block;
}

Bytes Decompress(const Bytes& block)
{
    std::uint32_t unpacked = 0;
    EXPECT_TRUE(SleReadHeader(block.data(), std::uint32_t(block.size()), unpacked));
    Bytes out(unpacked);
    EXPECT_TRUE(SleDecompress(block.data(), std::uint32_t(block.size()), out.data()));
    return out;
}

// One item of an LZSS stream: a literal (distance 0) or a match.
struct Item {
    std::uint32_t at; // output position where the item starts
    std::uint32_t distance;
    std::uint32_t length;
};

std::vector<Item> Items(const unsigned char* payload, std::size_t size)
{
    std::vector<Item> items;
    std::size_t i = 0;
    std::uint32_t at = 0;
    while (i < size) {
        unsigned flags = payload[i++];
        for (int bit = 0; bit < 8 && i < size; ++bit) {
            if (flags & (1u << bit)) {
                unsigned code = payload[i] | payload[i + 1] << 8;
                i += 2;
                items.push_back({at, (code >> 4) + 1, (code & 15) + 3});
                at += (code & 15) + 3;
            } else {
                items.push_back({at, 0, 1});
                ++i;
                ++at;
            }
        }
    }
    return items;
}

// The finder's plain walk: every position of the window with the same first byte, oldest first; a
// candidate wins only with a strictly longer match; the walk stops at the maximum.
const unsigned char* PlainFindLongest(const unsigned char* input, std::uint32_t p, std::uint32_t maximum,
                                      std::uint32_t& length)
{
    const unsigned char* best = nullptr;
    length = 0;
    for (std::uint32_t q = p > 4096 ? p - 4096 : 0; q < p; ++q) {
        if (input[q] != input[p])
            continue;
        std::uint32_t k = 0;
        while (k < maximum && input[q + k] == input[p + k])
            ++k;
        if (k > length) {
            best = input + q;
            length = k;
            if (k == maximum)
                break;
        }
    }
    return best;
}

// The encoder over the plain walk, without callbacks: the payload, or empty when it would pass the size.
Bytes PlainEncode(const Bytes& in)
{
    const std::uint32_t n = std::uint32_t(in.size());
    Bytes out;
    std::size_t flagAt = 0;
    unsigned items = 8;
    for (std::uint32_t p = 0; p < n;) {
        if (items == 8) {
            if (out.size() >= n)
                return {};
            flagAt = out.size();
            out.push_back(0);
            items = 0;
        }
        std::uint32_t length;
        const unsigned char* match = PlainFindLongest(in.data(), p, std::min<std::uint32_t>(18, n - p), length);
        if (length < 3) {
            if (out.size() >= n)
                return {};
            out.push_back(in[p++]);
        } else {
            if (n - out.size() < 2)
                return {};
            out[flagAt] |= static_cast<unsigned char>(1u << items);
            std::uint32_t code = std::uint32_t(in.data() + p - match - 1) << 4 | (length - 3);
            out.push_back(static_cast<unsigned char>(code));
            out.push_back(static_cast<unsigned char>(code >> 8));
            p += length;
        }
        ++items;
    }
    return out;
}

// Inputs of the kinds the coder meets: noise over small and full alphabets, runs, repeats at the
// window's edge, and rows of small differences as the swap planes hold them.
std::vector<Bytes> VariedInputs()
{
    std::mt19937 rng(12345);
    std::vector<Bytes> inputs;
    for (unsigned alphabet : {1u, 2u, 3u, 5u, 16u, 256u}) {
        Bytes b(9000 + alphabet * 37);
        for (auto& c : b)
            c = static_cast<unsigned char>(rng() % alphabet);
        inputs.push_back(b);
    }
    Bytes runs;
    while (runs.size() < 20000) {
        unsigned char v = static_cast<unsigned char>(rng() % 4);
        runs.insert(runs.end(), 1 + rng() % 40, v);
    }
    inputs.push_back(runs);
    Bytes periodic(14000);
    for (std::size_t i = 0; i < periodic.size(); ++i)
        periodic[i] = static_cast<unsigned char>((i % 4093) * 7 + (i / 9000));
    inputs.push_back(periodic);
    Bytes deltas(30000);
    std::geometric_distribution<int> geo(0.45);
    for (auto& c : deltas) {
        int d = geo(rng);
        c = static_cast<unsigned char>(rng() & 1 ? d : -d);
    }
    inputs.push_back(deltas);
    // Runs of one byte of every length up to 24 and beyond the window, each followed by a few bytes of a
    // small alphabet: run lengths and the bytes after runs decide the matches, runs lose their start to
    // the window's edge, and the input starts with a short run and ends inside a run.
    Bytes runLengths{1, 1, 1, 0};
    runLengths.insert(runLengths.end(), 30, 1);
    while (runLengths.size() < 40000) {
        const unsigned char v = static_cast<unsigned char>(rng() % 3);
        const std::size_t length = rng() % 16 == 0 ? 3000 + rng() % 2000 : 1 + rng() % 24;
        runLengths.insert(runLengths.end(), length, v);
        for (unsigned k = rng() % 4; k > 0; --k)
            runLengths.push_back(static_cast<unsigned char>(rng() % 4));
    }
    runLengths.insert(runLengths.end(), 50, 2);
    inputs.push_back(runLengths);
    // Short periods, and periods around the window's length, with a rare changed byte.
    for (std::size_t period : {2u, 3u, 7u, 4095u, 4096u, 4097u}) {
        Bytes pattern(period);
        for (auto& c : pattern)
            c = static_cast<unsigned char>(rng() % 6);
        Bytes periodicPlus(3 * period + 5000);
        for (std::size_t i = 0; i < periodicPlus.size(); ++i)
            periodicPlus[i] = rng() % 500 == 0 ? static_cast<unsigned char>(rng()) : pattern[i % period];
        inputs.push_back(periodicPlus);
    }
    return inputs;
}

TEST(Sle, SmallInputsAndTheSizeLimit)
{
    struct Case {
        Bytes input;
        unsigned char method;
        std::uint32_t total;
    } cases[] = {
        {{}, 0, 12},
        {{7}, 0, 13},
        {{1, 2, 3}, 0, 15},
        {{5, 5, 5}, 0, 15},
        {{1, 2, 3, 4}, 0, 16}, // flag byte + 4 literals would pass 4 bytes
        {{9, 9, 9, 9}, 1, 16}, // flag, literal, match of 3 at distance 1: exactly 4 bytes
    };
    for (const Case& c : cases) {
        Bytes block = Compress(c.input);
        ASSERT_EQ(block.size(), c.total);
        std::uint32_t total;
        std::memcpy(&total, block.data(), 4);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(std::memcmp(block.data() + 4, "SLE", 3), 0);
        EXPECT_EQ(block[7], c.method);
        EXPECT_EQ(block[8], c.input.size());
        EXPECT_EQ(Decompress(block), c.input);
    }
    Bytes four = Compress({9, 9, 9, 9});
    EXPECT_EQ(Bytes(four.begin() + 12, four.end()), (Bytes{0x02, 9, 0x00, 0x00}));
}

TEST(Sle, ThousandEqualBytes)
{
    Bytes input(1000, 0x41);
    Bytes block = Compress(input);
    ASSERT_EQ(block.size(), 12u + 121u);
    EXPECT_EQ(block[7], 1);
    auto items = Items(block.data() + 12, block.size() - 12);
    ASSERT_EQ(items.size(), 57u);
    EXPECT_EQ(items[0].distance, 0u);
    for (unsigned i = 1; i <= 55; ++i) {
        EXPECT_EQ(items[i].length, 18u);
        EXPECT_EQ(items[i].distance, items[i].at); // every match names position 0
    }
    EXPECT_EQ(items[56].length, 9u);
    EXPECT_EQ(items[56].distance, 991u);
    // The last group holds one item: its flag bits above it are 0.
    EXPECT_EQ(block[12 + 121 - 3], 0x01);
    EXPECT_EQ(Decompress(block), input);
}

TEST(Sle, WindowReachesExactly4096Back)
{
    for (std::uint32_t distance : {4096u, 4097u}) {
        Bytes input;
        for (unsigned char i = 0; i < 20; ++i)
            input.push_back(static_cast<unsigned char>(i * 5 + 3)); // distinct bytes below 128
        while (input.size() < distance) // compressible, and never matching the bytes below 128
            input.push_back(static_cast<unsigned char>(128 + input.size() % 100));
        input.insert(input.end(), input.begin(), input.begin() + 20);
        Bytes block = Compress(input);
        bool found = false;
        for (const Item& item : Items(block.data() + 12, block.size() - 12)) {
            if (item.at == distance) {
                found = true;
                if (distance == 4096) {
                    EXPECT_EQ(item.distance, 4096u);
                    EXPECT_EQ(item.length, 18u);
                } else {
                    EXPECT_EQ(item.distance, 0u); // a literal: position 0 has left the window
                }
            }
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(Decompress(block), input);
    }
}

TEST(Sle, EqualMatchesNameTheOlderOne)
{
    std::string text = "abcd1ABCDEFGHIJKLMNOPabcd2QRSTUVWXYZ0123abcd3" + std::string(100, 'z');
    Bytes input(text.begin(), text.end());
    Bytes block = Compress(input);
    bool found = false;
    for (const Item& item : Items(block.data() + 12, block.size() - 12)) {
        if (item.at == text.rfind("abcd")) {
            found = true;
            EXPECT_EQ(item.length, 4u);
            EXPECT_EQ(item.distance, item.at); // position 0, not the nearer copy
        }
    }
    EXPECT_TRUE(found);
}

TEST(Sle, FinderGivesThePlainWalksResults)
{
    auto inputs = VariedInputs();
    for (const Bytes& in : inputs) {
        auto finder = std::make_unique<_TK::TSleCompare>();
        finder->SetInput(in.data(), in.data() + in.size());
        const std::uint32_t n = std::uint32_t(in.size());
        for (std::uint32_t p = 0; p < n; ++p) {
            std::uint32_t m = std::min<std::uint32_t>(18, n - p), length, plainLength;
            const unsigned char* q = finder->FindLongest(in.data() + p, m, length);
            const unsigned char* plain = PlainFindLongest(in.data(), p, m, plainLength);
            ASSERT_EQ(length, plainLength) << "at " << p;
            ASSERT_EQ(q, plain) << "at " << p;
        }
    }
    // Whole encodings, with the positions inside matches filed without a search, through the one
    // program-wide finder reused from input to input.
    for (const Bytes& in : inputs) {
        Bytes expected = PlainEncode(in);
        Bytes block = Compress(in);
        if (expected.empty()) {
            EXPECT_EQ(block[7], 0);
        } else {
            ASSERT_EQ(block[7], 1);
            EXPECT_EQ(Bytes(block.begin() + 12, block.end()), expected);
        }
        EXPECT_EQ(Decompress(block), in);
    }
    ASSERT_TRUE(SleHistory());
    const _TK::TSleCompare* kept = SleHistory().Get();
    Compress(inputs[0]);
    EXPECT_EQ(SleHistory().Get(), kept);
}

TEST(Sle, RoundTripsOfAnySize)
{
    std::mt19937 rng(99);
    for (std::uint32_t size : {5u, 17u, 1023u, 1024u, 1025u, 4097u, 70001u}) {
        for (unsigned alphabet : {2u, 256u}) {
            Bytes in(size);
            for (auto& c : in)
                c = static_cast<unsigned char>(rng() % alphabet);
            Bytes block = Compress(in);
            EXPECT_LE(block.size(), size + 12u);
            EXPECT_EQ(Decompress(block), in);
        }
    }
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
unsigned char answer = 0;
unsigned char Record(std::uint32_t consumed, std::uint32_t written)
{
    calls.emplace_back(consumed, written);
    return consumed == 0 ? answer : 0;
}

TEST(Sle, ProgressCallback)
{
    Bytes in(5000, 3);
    in[1024] = 4; // a literal at a multiple of 1024 brings a call
    calls.clear();
    answer = 0;
    Bytes block = Compress(in, Record);
    // Positions 0 and 1024 start items; 2048, 3072 and 4096 fall inside matches and bring no call.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::make_pair(0u, 0u));
    EXPECT_EQ(calls[1].first, 1024u);
    EXPECT_EQ(calls[2], std::make_pair(5000u, std::uint32_t(block.size() - 12)));

    for (unsigned char a : {1, 2}) {
        answer = a;
        bool ok = false;
        block = Compress(in, Record, &ok);
        if (a == 1) {
            ASSERT_TRUE(ok);
            EXPECT_EQ(block[7], 0); // stored unpacked
            EXPECT_EQ(Decompress(block), in);
        } else {
            EXPECT_FALSE(ok);
        }
    }
    // The decoder goes on at 1 and stops at 2.
    answer = 0;
    block = Compress(in);
    ASSERT_EQ(block[7], 1);
    Bytes out(in.size());
    for (unsigned char a : {1, 2}) {
        answer = a;
        calls.clear();
        std::uint32_t produced = LzssDecode(block.data() + 12, std::uint32_t(block.size() - 12), Record, out.data(),
                                            std::uint32_t(out.size()));
        EXPECT_EQ(produced, a == 1 ? in.size() : 0u);
    }
}

TEST(Sle, DamagedStreamsDecodeToNothing)
{
    unsigned char out[64];
    struct Case {
        const char* what;
        Bytes payload;
        std::uint32_t capacity;
        std::uint32_t produced;
    } cases[] = {
        {"sound", {0x02, 'x', 0x00, 0x00}, 64, 4},
        {"empty payload", {}, 64, 0},
        {"flag bit beyond the data", {0x02, 'x'}, 64, 0},
        {"last flag byte alone with a set bit", {0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01}, 64, 0},
        {"last flag byte alone and clear", {0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x00}, 64, 0},
        {"match cut after one byte", {0x02, 'x', 0x00}, 64, 0},
        {"match before the first byte", {0x02, 'x', 0x10, 0x00}, 64, 0},
        {"match as first item", {0x01, 0x00, 0x00}, 64, 0},
        {"match past the capacity", {0x02, 'x', 0x0F, 0x00}, 10, 0},
        {"literal past the capacity", {0x00, 'a', 'b', 'c'}, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LzssDecode(c.payload.data(), std::uint32_t(c.payload.size()), nullptr, out, c.capacity), c.produced)
            << c.what;
}

TEST(Sle, HeaderChecks)
{
    Bytes stored = Compress({1, 2, 3});
    Bytes packed = Compress(Bytes(100, 4));
    auto with = [](Bytes b, std::size_t at, unsigned char v) { b[at] = v; return b; };
    struct Case {
        const char* what;
        Bytes block;
        std::uint32_t size;
        bool ok;
    } cases[] = {
        {"stored", stored, 15, true},
        {"packed", packed, std::uint32_t(packed.size()), true},
        {"total one short", stored, 14, false},
        {"total one long", with(stored, 0, 16), 15, false},
        {"bad magic", with(stored, 5, 'M'), 15, false},
        {"stored size differs", with(stored, 8, 4), 15, false},
        {"method 2", with(packed, 7, 2), std::uint32_t(packed.size()), false},
        {"under 12 bytes", stored, 11, false},
    };
    for (const Case& c : cases) {
        std::uint32_t unpacked = 0;
        EXPECT_EQ(SleReadHeader(c.block.data(), c.size, unpacked), c.ok) << c.what;
    }
    unsigned char out[8];
    EXPECT_THROW(SleDecompress(stored.data(), 11, out), _TK::ADomainError);
    // A packed block that unpacks to a size other than its header says is refused.
    Bytes wrong = with(packed, 8, 99);
    Bytes room(100);
    EXPECT_FALSE(SleDecompress(wrong.data(), std::uint32_t(wrong.size()), room.data()));
}

} // namespace
