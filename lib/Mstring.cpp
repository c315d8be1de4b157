/*
 * Implements the byte-text helpers declared in the header: a character-class table computed at
 * compile time, C-string length and copy routines, byte and case-folding comparisons,
 * Shift-JIS-aware searches, and AMString editing and number conversion. MakeTable builds each
 * byte's class bits through ClassMask, and CharClassTable copies them so the header's Is* tests
 * can index it. The searches and the case-folding comparisons test IsLeadByte and step two bytes
 * over a lead byte and its partner, so a match can only start at the start of a character. The
 * AMString functions build their results with Append and +=, and ReplaceAll and FormatArg find
 * their matches through FindString.
 */
#include "lib/Mstring.h"

#include <array>
#include <cstring>

namespace {

// Inclusive on both ends, so In(c, 0x41, 0x5A) holds for 0x5A itself.
constexpr bool In(unsigned c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; }

// The bit numbers match the shifts in the header's tests: bit 0 feeds IsLower, 1 IsUpper, 2
// IsDigit, 4 IsGraph, 5 IsPrint, 6 IsSpace, 16 IsLeadByte and 17 IsTrailByte. For 0x82 both bit 16
// and bit 17 are set, so one byte can be a lead and a trail at once.
constexpr uint32_t ClassMask(unsigned c)
{
    uint32_t m = 0;
    auto set = [&m](int bit, bool on) {
        if (on)
            m |= uint32_t(1) << bit;
    };
    set(0, In(c, 0x61, 0x7A));
    set(1, In(c, 0x41, 0x5A));
    set(2, In(c, 0x30, 0x39));
    set(3, In(c, 0x00, 0x1F) || c == 0x7F);
    set(4, In(c, 0x21, 0x7E));
    set(5, In(c, 0x20, 0x7E));
    set(6, In(c, 0x09, 0x0D) || c == 0x20);
    set(7, In(c, 0x30, 0x39) || In(c, 0x41, 0x46) || In(c, 0x61, 0x66));
    set(8, c == 0x8E);
    set(9, In(c, 0xA1, 0xDF));
    set(10, In(c, 0xA1, 0xFE));
    set(11, In(c, 0xA1, 0xFE));
    set(13, In(c, 0x21, 0x7E));
    set(14, In(c, 0x21, 0x7E));
    set(15, In(c, 0xA1, 0xDF));
    set(16, In(c, 0x81, 0x9F) || In(c, 0xE0, 0xEF));
    set(17, In(c, 0x40, 0xFC));
    return m;
}

// ClassMask and MakeTable are constexpr, so kTable is worked out at compile time.
constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> t{};
    for (unsigned c = 0; c < 256; ++c)
        t[c] = ClassMask(c);
    return t;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

inline unsigned char U(char c) { return static_cast<unsigned char>(c); }

// One character of a comparison without case. pairAllowed says that the byte after a lead byte of a
// belongs to the compared texts on both sides.
int32_t CompareOneNoCase(const char*& a, const char*& b, bool pairAllowed)
{
    const unsigned char ca = U(*a), cb = U(*b);
    // Both bytes of a pair compare exactly, with no folding, and the first difference decides.
    if (pairAllowed && IsLeadByte(ca)) {
        if (ca != cb)
            return int32_t(ca) - int32_t(cb);
        const unsigned char ta = U(a[1]), tb = U(b[1]);
        if (ta != tb)
            return int32_t(ta) - int32_t(tb);
        a += 2;
        b += 2;
        return 0;
    }
    // A single byte folds only A-Z, so 'Q' and 'q' are equal while kana bytes must match exactly.
    const unsigned char la = ToLower(ca), lb = ToLower(cb);
    if (la != lb)
        return int32_t(la) - int32_t(lb);
    ++a;
    ++b;
    return 0;
}

} // namespace

// Each GP_ROW expands to eight consecutive kTable entries, and the 32 rows starting at 0, 8, …,
// 248 cover the bytes in order, so CharClassTable[c] equals ClassMask(c) for every c.
const uint32_t CharClassTable[256] = {
#define GP_ROW(r) kTable[r], kTable[r + 1], kTable[r + 2], kTable[r + 3], kTable[r + 4], kTable[r + 5], \
                  kTable[r + 6], kTable[r + 7]
    GP_ROW(0), GP_ROW(8), GP_ROW(16), GP_ROW(24), GP_ROW(32), GP_ROW(40), GP_ROW(48), GP_ROW(56),
    GP_ROW(64), GP_ROW(72), GP_ROW(80), GP_ROW(88), GP_ROW(96), GP_ROW(104), GP_ROW(112), GP_ROW(120),
    GP_ROW(128), GP_ROW(136), GP_ROW(144), GP_ROW(152), GP_ROW(160), GP_ROW(168), GP_ROW(176), GP_ROW(184),
    GP_ROW(192), GP_ROW(200), GP_ROW(208), GP_ROW(216), GP_ROW(224), GP_ROW(232), GP_ROW(240), GP_ROW(248),
#undef GP_ROW
};

// CStr hands out this text when a string has no buffer, so callers always get a zero-terminated
// text.
const char* EmptyCString()
{
    static const char empty[1] = {0};
    return empty;
}

size_t StringLength(const char* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

char* MoveBytes(char* destination, const char* source, size_t n)
{
    // memmove copes with the overlap; moving onto itself or moving nothing returns at once.
    if (destination != source && n != 0)
        std::memmove(destination, source, n);
    return destination;
}

char* CopyChars(char* destination, const char* first, const char* last)
{
    CopyCharRange(destination, first, last);
    return destination;
}

char* CopyCharRange(char* destination, const char* first, const char* last)
{
    while (first != last)
        *destination++ = *first++;
    return destination;
}

// Example: "abc" against "abd" differs at index 2, so count is 2 and the result is -1. For equal
// texts count ends at the terminator's index, which is the length of a.
int32_t CompareText(const char* a, const char* b, size_t* count)
{
    size_t i = 0;
    for (;; ++i) {
        const unsigned char ca = U(a[i]), cb = U(b[i]);
        if (ca != cb) {
            if (count)
                *count = i;
            return ca < cb ? -1 : 1;
        }
        if (ca == 0)
            break;
    }
    if (count)
        *count = i;
    return 0;
}

int32_t CompareBytes(const char* a, const char* b, size_t n, size_t* count)
{
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = U(a[i]), cb = U(b[i]);
        if (ca != cb) {
            if (count)
                *count = i;
            return ca < cb ? -1 : 1;
        }
    }
    if (count)
        *count = n;
    return 0;
}

int32_t CompareTextN(const char* a, size_t lengthA, const char* b, size_t lengthB, size_t* count)
{
    // Example: "ab" (2) against "abcd" (4) is equal over 2 bytes, so the result is int32(2u - 4u)
    // = -2 and count is 2.
    const int32_t r = CompareBytes(a, b, lengthA < lengthB ? lengthA : lengthB, count);
    if (r != 0)
        return r;
    return int32_t(uint32_t(lengthA) - uint32_t(lengthB));
}

int32_t CompareCharNoCase(const char*& a, const char*& b)
{
    // Only a's next byte is checked. b's second byte is read only after b's first byte has matched
    // a's lead byte, so it still lies inside b.
    return CompareOneNoCase(a, b, a[0] != 0 && a[1] != 0);
}

int32_t CompareNoCase(const char* a, const char* b, size_t* count)
{
    const char* const start = a;
    int32_t r = 0;
    while (*a && *b) {
        r = CompareCharNoCase(a, b);
        if (r != 0)
            break;
    }
    // When every compared character was equal, the terminator is weighed against the other text's
    // byte. Example: "AB" against "abc" gives 0 - 'c' = -99 with a count of 2.
    if (r == 0)
        r = int32_t(U(*a)) - int32_t(U(*b));
    if (count)
        *count = size_t(a - start);
    return r;
}

int32_t CompareNoCaseN(const char* a, size_t lengthA, const char* b, size_t lengthB, size_t* count)
{
    const size_t shorter = lengthA < lengthB ? lengthA : lengthB;
    const char* const start = a;
    const char* const stop = a + shorter;
    int32_t r = 0;
    while (a < stop) {
        // A lead byte pairs only when its partner lies inside both texts.
        r = CompareOneNoCase(a, b, stop - a >= 2);
        if (r != 0)
            break;
    }
    // count is the number of bytes of a passed over while equal, counted whole characters at a
    // time.
    if (count)
        *count = size_t(a - start);
    if (r != 0)
        return r;
    return int32_t(uint32_t(lengthA) - uint32_t(lengthB));
}

const char* FindByte(const char* text, size_t length, char c)
{
    size_t i = 0;
    while (i < length) {
        // The byte after a lead byte is skipped and never compared with c. Example: {0x83, 0x5C,
        // '\\'} searched for '\\' skips index 1 and finds index 2. A lead byte in the last
        // position ends the search empty.
        if (IsLeadByte(U(text[i]))) {
            if (i + 1 >= length)
                return nullptr;
            i += 2;
            continue;
        }
        if (text[i] == c)
            return text + i;
        ++i;
    }
    return nullptr;
}

const char* ReverseFindByte(const char* text, size_t length, char c)
{
    // Scans forward and keeps the latest match. A lead byte in the last position stops the scan
    // and returns the match found so far.
    const char* found = nullptr;
    size_t i = 0;
    while (i < length) {
        if (IsLeadByte(U(text[i]))) {
            if (i + 1 >= length)
                break;
            i += 2;
            continue;
        }
        if (text[i] == c)
            found = text + i;
        ++i;
    }
    return found;
}

const char* FindBytes(const char* text, size_t length, const char* pattern, size_t patternLength)
{
    // An empty text finds nothing even for an empty pattern; otherwise an empty pattern matches at
    // the start.
    if (length == 0)
        return nullptr;
    if (patternLength == 0)
        return text;
    size_t p = 0;
    while (p + patternLength <= length) {
        if (CompareTextN(text + p, patternLength, pattern, patternLength) == 0)
            return text + p;
        // The window moves by whole characters, so a match never starts on a trail byte.
        p += IsLeadByte(U(text[p])) ? 2 : 1;
    }
    return nullptr;
}

AMString TrimLeft(const AMString& text)
{
    const char* s = text.CStr();
    size_t i = 0;
    // Blanks are the IsSpace bytes, 0x09 through 0x0D and the space. No lead byte is among them,
    // so a leading double-byte character stops the trim.
    while (i < text.Length() && IsSpace(U(s[i])))
        ++i;
    return AMString(s + i, text.Length() - i);
}

AMString TrimRight(const AMString& text)
{
    const char* s = text.CStr();
    const size_t n = text.Length();
    size_t keep = 0; // end of the last character that is not a trailing blank
    size_t i = 0;
    while (i < n) {
        // A pair counts as non-blank, and keep moves past it. A lead byte in the last position
        // goes the single-byte way. Example: "ab  " keeps 2 bytes.
        if (IsLeadByte(U(s[i])) && i + 1 < n) {
            i += 2;
            keep = i;
        } else {
            if (!IsSpace(U(s[i])))
                keep = i + 1;
            ++i;
        }
    }
    return AMString(s, keep);
}

AMString TrimText(const AMString& text)
{
    return TrimLeft(TrimRight(text));
}

AMString ReplaceAll(const AMString& source, const AMString& search, const AMString& replacement, size_t* count)
{
    size_t n = 0;
    AMString out;
    if (search.Empty()) {
        out = source;
    } else {
        size_t from = 0;
        for (;;) {
            // Each search starts where the last match ended, so matches never overlap: "aaa" with
            // search "aa" replaces once. Matches start only at character starts.
            const size_t at = source.FindString(from, search);
            if (at == npos)
                break;
            out.Append(source.CStr() + from, at - from);
            out += replacement;
            from = at + search.Length();
            ++n;
        }
        out.Append(source.CStr() + from, source.Length() - from);
    }
    if (count)
        *count = n;
    return out;
}

AMString UIntToText(uint32_t value, int groupSize)
{
    return UInt64ToText(value, groupSize);
}

AMString UInt64ToText(uint64_t value, int groupSize)
{
    // 20 places are enough for the largest uint64_t value, 18446744073709551615, which has 20
    // digits.
    char digits[20];
    size_t n = 0;
    // The do-while writes one digit for 0, so 0 becomes "0". The digits come out in reverse order.
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    AMString out;
    out.Reserve(1);
    // Example: 1234567 with group size 3 puts commas after the digits with i = 6 and i = 3, giving
    // "1,234,567".
    for (size_t i = n; i-- > 0;) {
        out += digits[i];
        // i digits follow this one: a separator goes between groups counted from the right.
        if (groupSize > 0 && i > 0 && i % size_t(groupSize) == 0)
            out += ',';
    }
    return out;
}

AMString IntToText(int32_t value, int groupSize)
{
    if (value < 0) {
        // The magnitude as unsigned: the smallest value stays representable.
        return AMString("-") + UIntToText(0u - uint32_t(value), groupSize);
    }
    return UIntToText(uint32_t(value), groupSize);
}

int32_t TextToInt(const AMString& text)
{
    const char* s = text.CStr();
    const size_t n = text.Length();
    size_t i = 0;
    // Example: "v-12" skips the "v" and gives -12, "1-2" stops at the "-" and gives 1, and "x-" or
    // "abc" give 0.
    while (i < n && !IsDigit(U(s[i])) && s[i] != '-')
        ++i;
    if (i == n)
        return 0;
    bool negative = false;
    if (s[i] == '-') {
        negative = true;
        ++i;
    }
    uint32_t v = 0;
    // The multiplication wraps modulo 2^32, and the negation below wraps the same way before the
    // cast to int32_t.
    for (; i < n && IsDigit(U(s[i])); ++i)
        v = v * 10u + uint32_t(s[i] - '0');
    if (negative)
        v = 0u - v;
    return int32_t(v);
}

AMString FormatArg(const AMString& format, const AMString& argument)
{
    // Example: for "a%%s%s" the first "%s" is found at 2, right after a "%". The search then
    // resumes at 3, finds 4, and the result is "a%%s" followed by the argument.
    size_t at = format.FindString(0, "%s");
    while (at != npos && at > 0 && format[at - 1] == '%')
        at = format.FindString(at + 1, "%s");
    if (at == npos)
        return format;
    AMString out(format.CStr(), at);
    out += argument;
    // Copies what follows the two bytes of "%s".
    out.Append(format.CStr() + at + 2, format.Length() - at - 2);
    return out;
}

AMString operator+(const AMString& a, const char* b)
{
    // Each operator copies its left operand into a new string and appends the right one, so
    // neither operand changes.
    AMString out(a);
    out += b;
    return out;
}

AMString operator+(const AMString& a, const AMString& b)
{
    AMString out(a);
    out += b;
    return out;
}

AMString operator+(const char* a, const AMString& b)
{
    AMString out(a);
    out += b;
    return out;
}
