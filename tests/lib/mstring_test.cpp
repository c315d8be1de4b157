/*
 * Tests the counted text class and its byte-level helpers for a double-byte encoding, where a lead
 * byte and its trail make one character. The tests cover buffer capacity, appending from the text
 * itself, the character class table, exact and case-folding comparisons, searches that step over
 * two-byte characters, trimming, replacement, and conversions between integers and text. Exact
 * puts a text in an unterminated heap block, so that a read past the counted length shows in the
 * sanitizer build.
 */
#include "lib/Mstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

std::string Str(const AMString& s)
{
    // Reads by Length rather than up to a terminator, so embedded zero bytes are compared too.
    return std::string(s.CStr(), s.Length());
}

// A text in a heap block of exactly its length, without a terminator: the sanitizer build catches a
// read past it.
struct Exact {
    // An empty text still gets a one-byte block, so p is never null.
    explicit Exact(const std::string& s) : n(s.size()), p(new char[s.size() ? s.size() : 1])
    {
        s.copy(p.get(), n);
    }
    size_t n;
    std::unique_ptr<char[]> p;
};

TEST(MString, BufferStatesAndCapacity)
{
    AMString none;
    AMString assigned;
    assigned = "";
    EXPECT_EQ(none.Capacity(), 0u);
    // A default object has no buffer, while assigning even an empty text allocates 8; CStr still
    // gives "" for both.
    EXPECT_EQ(assigned.Capacity(), 8u);
    EXPECT_STREQ(none.CStr(), "");
    EXPECT_EQ(CompareText(none.CStr(), assigned.CStr()), 0);
    EXPECT_EQ(AMString(none).Capacity(), 8u); // a copy always has a buffer

    AMString seven("1234567");
    EXPECT_EQ(seven.Capacity(), 8u);
    seven += 'x';
    // Seven characters and a terminator fill 8; the eighth character needs 9, and the test expects
    // growth to 12.
    EXPECT_EQ(seven.Capacity(), 12u);
    EXPECT_EQ(Str(seven), "1234567x");

    AMString big(std::string(300, 'a').c_str());
    EXPECT_EQ(big.Capacity(), 303u);
    big = "short"; // never shrinks
    EXPECT_EQ(big.Capacity(), 303u);
    EXPECT_EQ(Str(big), "short");
    // Reserve(0) frees the buffer: both capacity and length drop to 0.
    big.Reserve(0);
    EXPECT_EQ(big.Capacity(), 0u);
    EXPECT_EQ(big.Length(), 0u);

    AMString r;
    r.Reserve(1022);
    EXPECT_EQ(r.Capacity(), 1531u);
    EXPECT_STREQ(r.CStr(), "");
}

TEST(MString, AppendAndAssignFromItsOwnText)
{
    AMString s("abcdefg"); // capacity 8: the append below must regrow while reading itself
    s += s;
    EXPECT_EQ(Str(s), "abcdefgabcdefg");
    // The source points 7 bytes into the text's own 14-byte buffer, so the assignment must read it
    // before overwriting it.
    s = s.CStr() + 7;
    EXPECT_EQ(Str(s), "abcdefg");
    s.Append(s.CStr() + 2, 3);
    EXPECT_EQ(Str(s), "abcdefgcde");
    // The counted constructor takes only the first byte of "ab".
    EXPECT_EQ(Str(AMString("ab", 1) + "c" + AMString("d")), "acd");
    EXPECT_EQ(Str("x" + AMString("y")), "xy");
}

TEST(CharClass, TableAndTests)
{
    struct Range {
        int bit;
        unsigned lo, hi;
    };
    const Range ranges[] = {
        {0, 0x61, 0x7A}, {1, 0x41, 0x5A}, {2, 0x30, 0x39}, {3, 0x00, 0x1F}, {3, 0x7F, 0x7F},
        {4, 0x21, 0x7E}, {5, 0x20, 0x7E}, {6, 0x09, 0x0D}, {6, 0x20, 0x20}, {7, 0x30, 0x39},
        {7, 0x41, 0x46}, {7, 0x61, 0x66}, {8, 0x8E, 0x8E}, {9, 0xA1, 0xDF}, {10, 0xA1, 0xFE},
        {11, 0xA1, 0xFE}, {13, 0x21, 0x7E}, {14, 0x21, 0x7E}, {15, 0xA1, 0xDF}, {16, 0x81, 0x9F},
        {16, 0xE0, 0xEF}, {17, 0x40, 0xFC},
    };
    // The expected mask ORs the bit of every range that holds the byte: '5' (0x35) falls in the
    // ranges of bits 2, 4, 5, 7, 13 and 14.
    for (unsigned c = 0; c < 256; ++c) {
        uint32_t want = 0;
        for (const Range& r : ranges)
            if (c >= r.lo && c <= r.hi)
                want |= uint32_t(1) << r.bit;
        EXPECT_EQ(CharClassTable[c], want) << "byte " << c;
    }
    // Lead bytes are 81-9F and E0-EF only; F0-FC are single bytes for this table.
    EXPECT_EQ(IsLeadByte(0x81) + IsLeadByte(0x9F) + IsLeadByte(0xE0) + IsLeadByte(0xEF), 4);
    EXPECT_EQ(IsLeadByte(0x80) + IsLeadByte(0xA0) + IsLeadByte(0xF0) + IsLeadByte(0xFC), 0);
    EXPECT_EQ(IsTrailByte(0x7F), 1);
    // Only the ASCII letters q and Q count; 0xC1 is not alphabetic.
    EXPECT_EQ(IsAlpha('q') + IsAlpha('Q') + IsAlpha('5') + IsAlpha(0xC1), 2);
    EXPECT_EQ(IsKana(char(0xB1)), 1);
    EXPECT_EQ(ToLower('A'), 'a');
    EXPECT_EQ(ToLower('Z'), 'z');
    EXPECT_EQ(ToLower('['), '[');
    EXPECT_EQ(ToLower(0xC1), 0xC1);
}

TEST(Compare, ExactComparisons)
{
    size_t count = 99;
    // count gets the number of equal leading bytes: "abc" and "abd" first differ at index 2.
    EXPECT_EQ(CompareText("abc", "abd", &count), -1);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(CompareText("ab", "abc"), -1);
    // 0x81 sorts above 'a' because bytes compare as unsigned.
    EXPECT_EQ(CompareText("\x81", "a"), 1); // unsigned bytes
    EXPECT_EQ(CompareText("abc", "abc", &count), 0);
    EXPECT_EQ(count, 3u);

    EXPECT_EQ(CompareBytes("abX", "abA", 3, &count), 1);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(CompareBytes("abX", "abA", 2), 0);

    // For a prefix, the test expects the length difference 3 − 5 = −2; a differing byte gives only
    // its sign, 1.
    EXPECT_EQ(CompareTextN("abc", 3, "abcde", 5), -2);
    EXPECT_EQ(CompareTextN("abz", 3, "abcde", 5), 1);
    EXPECT_EQ(CompareTextN("", 0, "", 0), 0);
}

TEST(Compare, NoCaseResultsAreByteDifferences)
{
    struct Case {
        const char* a;
        const char* b;
        int32_t want;
        size_t count;
    };
    // The result is the difference of the first differing bytes after folding A-Z, and count is
    // the number of equal leading characters, a two-byte character counting once, so a difference
    // in its trail byte leaves count at 0.
    const Case cases[] = {
        {"ABC", "abd", 'c' - 'd', 2},
        {"ab", "abc", 0 - 'c', 2},
        {"abc", "AB", 'c', 2},
        {"Hello", "hELLO", 0, 5},
        {"[", "{", '[' - '{', 0},                 // only A-Z fold
        {"\x82\x60", "\x82\x81", 0x60 - 0x81, 0}, // double-byte halves compare exactly
        {"\x82\x41x", "\x82\x61x", 0x41 - 0x61, 0},
        {"\x82", "\x82", 0, 1},                   // a lone lead byte before the terminator
        {"\xB1", "\xB2", 0xB1 - 0xB2, 0},          // kana as unsigned bytes
    };
    for (const Case& c : cases) {
        size_t count = 99;
        EXPECT_EQ(CompareNoCase(c.a, c.b, &count), c.want) << c.a << " / " << c.b;
        EXPECT_EQ(count, c.count) << c.a << " / " << c.b;
    }

    size_t count = 0;
    EXPECT_EQ(CompareNoCaseN("ab", 2, "ABC", 3, &count), -1);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(CompareNoCaseN("abX", 3, "ABY", 3), 'x' - 'y');
    EXPECT_EQ(CompareNoCaseN("C:\\A.JPG", 8, "c:\\a.jpg", 8), 0);

    // Counted texts in exact blocks: a lead byte as the last byte within the shorter length.
    Exact a("a\x82"), b("A\x82\x40");
    // a ends in lead byte 0x82 at its counted length of 2; the comparison must not read a trail
    // byte past the block, and the result is −1, as in the prefix case above.
    EXPECT_EQ(CompareNoCaseN(a.p.get(), a.n, b.p.get(), b.n), -1);
}

TEST(Search, StepsOverDoubleByteCharacters)
{
    struct Case {
        std::string text;
        char c;
        int first, last; // -1: not found
    };
    // The walk takes a lead byte and its trail together: in "a\\", 95 5C, "\\b\\", the pair sits
    // at 2–3, so the backslashes found are at 1 and 6.
    const Case cases[] = {
        {"\x95\x5C", '\\', -1, -1},          // trail byte 5C is not a separator
        {"A\\", '\\', 1, 1},
        {"a\\\x95\x5C\\b\\", '\\', 1, 6},
        {"\x95\x5C", '\x95', -1, -1},       // nor is a lead byte ever matched
        {"ab\x81", '\x81', -1, -1},         // a lone lead byte at the end ends the walk
        {"xx\x81", 'x', 0, 1},
        {"", 'x', -1, -1},
    };
    for (const Case& c : cases) {
        Exact t(c.text);
        const char* f = FindByte(t.p.get(), t.n, c.c);
        const char* r = ReverseFindByte(t.p.get(), t.n, c.c);
        EXPECT_EQ(f ? int(f - t.p.get()) : -1, c.first);
        EXPECT_EQ(r ? int(r - t.p.get()) : -1, c.last);
    }

    // The bytes are 95 5C (one character), '5' at 2, 'C' at 3 and a lone lead 81 at 4. "\x5C5"
    // would match at 1, but 1 is a trail byte.
    Exact t("\x95\x5C" "5C\x81");
    EXPECT_EQ(FindBytes(t.p.get(), t.n, "\x5C" "5", 2), nullptr);
    EXPECT_EQ(FindBytes(t.p.get(), t.n, "5C", 2), t.p.get() + 2);
    EXPECT_EQ(FindBytes(t.p.get(), t.n, "C\x81", 2), t.p.get() + 3);
    EXPECT_EQ(FindBytes(t.p.get(), t.n, "", 0), t.p.get());
    // An empty needle matches at the start of a non-empty text, but gives null in an empty one.
    EXPECT_EQ(FindBytes(t.p.get(), 0, "", 0), nullptr);
    EXPECT_EQ(FindBytes(t.p.get(), t.n, "\x81x", 2), nullptr);
}

TEST(Search, MemberIndices)
{
    // The seven bytes are a . b 95 5C . c; the 5C is a trail byte, so the backslash search below
    // finds nothing.
    const AMString s("a.b\x95\x5C.c");
    EXPECT_EQ(s.FindChar('.'), 1u);
    EXPECT_EQ(s.FindCharFrom(2, '.'), 5u);
    EXPECT_EQ(s.FindCharFrom(7, '.'), npos);
    // A start equal to the length (7) or beyond it gives npos.
    EXPECT_EQ(s.FindCharFrom(8, '.'), npos);
    EXPECT_EQ(s.ReverseFindChar('.'), 5u);
    EXPECT_EQ(s.FindChar('\\'), npos);
    EXPECT_EQ(npos, size_t(0xFFFFFFFFu));
    EXPECT_EQ(s.FindString(".c"), 5u);
    EXPECT_EQ(s.FindString(2, "."), 5u);
    // The only 'a' is at 0, before the start index 2.
    EXPECT_EQ(s.FindString(2, AMString("a")), npos);
    EXPECT_EQ(AMString().FindString("x"), npos);
}

TEST(Edit, Trim)
{
    struct Case {
        std::string in, left, right, both;
    };
    // Whitespace is tab to carriage return and space. In "x 81 20 " only the final space goes,
    // since 81 20 is one character, and a lone lead byte is kept.
    const Case cases[] = {
        {"  a b \t\n", "a b \t\n", "  a b", "a b"},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"x\x81\x20 ", "x\x81\x20 ", "x\x81\x20", "x\x81\x20"}, // 81 20 is one character
        {"\x81", "\x81", "\x81", "\x81"},
    };
    for (const Case& c : cases) {
        const AMString in(c.in.data(), c.in.size());
        EXPECT_EQ(Str(TrimLeft(in)), c.left);
        EXPECT_EQ(Str(TrimRight(in)), c.right);
        EXPECT_EQ(Str(TrimText(in)), c.both);
    }
}

TEST(Edit, ReplaceAll)
{
    struct Case {
        const char *src, *search, *repl, *want;
        size_t count;
    };
    // Matches are taken left to right without overlap, so "aaa" gives "ba"; an empty search
    // replaces nothing and counts 0.
    const Case cases[] = {
        {" ", " ", "_", "_", 1},
        {"aaa", "aa", "b", "ba", 1},              // no overlap
        {"a.b.c", ".", "\\\\", "a\\\\b\\\\c", 2},
        {"\x95\x5C\\", "\\", "/", "\x95\x5C/", 1},
        {"abc", "x", "y", "abc", 0},
        {"abc", "", "y", "abc", 0},
    };
    for (const Case& c : cases) {
        size_t count = 99;
        EXPECT_EQ(Str(ReplaceAll(c.src, c.search, c.repl, &count)), c.want);
        EXPECT_EQ(count, c.count);
    }
}

TEST(Convert, IntegersToText)
{
    struct Case {
        int64_t value; // signed cases below zero go through IntToText
        int group;
        const char* want;
    };
    // group is the number of digits between separators, counted from the right (12345 in twos is
    // 1,23,45); 0 or a negative group gives no separators.
    const Case cases[] = {
        {0, 3, "0"},          {1000, 3, "1,000"},    {100, 3, "100"},
        {1234567, 3, "1,234,567"}, {1234567, 0, "1234567"}, {1234567, -2, "1234567"},
        {123, 1, "1,2,3"},    {4294967295, 3, "4,294,967,295"}, {12345, 2, "1,23,45"},
        {-1234, 0, "-1234"},  {-1234, 3, "-1,234"},  {INT32_MIN, 0, "-2147483648"},
    };
    for (const Case& c : cases) {
        const AMString got = c.value < 0 ? IntToText(int32_t(c.value), c.group)
                                         : UIntToText(uint32_t(c.value), c.group);
        EXPECT_EQ(Str(got), c.want);
    }
    EXPECT_EQ(Str(IntToText(2147483647, 3)), "2,147,483,647");
    EXPECT_EQ(Str(UInt64ToText(5000000000ull, 3)), "5,000,000,000");
    EXPECT_EQ(Str(UInt64ToText(UINT64_MAX, 3)), "18,446,744,073,709,551,615");
    EXPECT_EQ(Str(UInt64ToText(UINT64_MAX)), "18446744073709551615");
}

TEST(Convert, TextToInt)
{
    struct Case {
        const char* text;
        int32_t want;
    };
    // The tests expect non-digits before the first minus sign or digit to be skipped, a minus not
    // followed directly by a digit to give 0, reading to stop at the first non-digit, and values
    // to wrap modulo 2^32, so 4294967297 gives 1.
    const Case cases[] = {
        {"x-12", -12}, {"12-5", 12}, {"-a5", 0},  {"", 0},         {"abc", 0},
        {"  42px", 42}, {"007", 7},  {"--3", 0},  {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},    {"-2147483648", INT32_MIN}, {"4294967296", 0},
        {"4294967297", 1},            {"99999999999", int32_t(uint32_t(99999999999ULL % 4294967296ULL))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.want) << c.text;
}

TEST(Convert, FormatArg)
{
    struct Case {
        const char *format, *want;
    };
    // The tests expect only the first %s not preceded by another % to be replaced, with every
    // other % kept as it is.
    const Case cases[] = {
        {"%%s and %s", "%%s and X"},
        {"%%%s", "%%%s"},
        {"no mark", "no mark"},
        {"%s%s", "X%s"},
        {"a %s b", "a X b"},
        {"%s", "X"},
        {"100%", "100%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(FormatArg(c.format, "X")), c.want) << c.format;
}

} // namespace
