// The byte string AMString (_TK::_CBStr) holding Shift-JIS text, the character-class table with its
// tests, and the free functions over byte texts: comparisons, double-byte-aware searches, trimming,
// replacing, integer <-> text, concatenation and the one-argument formatter.
//
// Shift-JIS walk: a byte for which IsLeadByte holds starts a double-byte character made of it and the
// next byte; every other byte is a character by itself. Searches test only bytes that start a
// character, so a trail byte 0x5C is never found as "\".
#pragma once

#include "lib/Containers.h"

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Character classes

// 32-bit class masks indexed by the byte as an unsigned value.
extern const uint32_t CharClassTable[256];

inline int IsLower(unsigned char c) { return int(CharClassTable[c] >> 0 & 1); }
inline int IsUpper(unsigned char c) { return int(CharClassTable[c] >> 1 & 1); }
inline int IsDigit(unsigned char c) { return int(CharClassTable[c] >> 2 & 1); }
inline int IsGraph(unsigned char c) { return int(CharClassTable[c] >> 4 & 1); }
inline int IsPrint(unsigned char c) { return int(CharClassTable[c] >> 5 & 1); }
inline int IsSpace(unsigned char c) { return int(CharClassTable[c] >> 6 & 1); }
inline int IsKana(unsigned char c) { return int(CharClassTable[c] >> 15 & 1); }
inline int IsLeadByte(unsigned char c) { return int(CharClassTable[c] >> 16 & 1); }
inline int IsTrailByte(unsigned char c) { return int(CharClassTable[c] >> 17 & 1); }
inline int IsAlpha(unsigned char c) { return IsUpper(c) | IsLower(c); }
// ASCII only: A-Z become a-z, every other byte (kana, double-byte halves) stays.
inline unsigned char ToLower(unsigned char c) { return (c >= 0x41 && c <= 0x5A) ? (unsigned char)(c + 32) : c; }

// ---------------------------------------------------------------------------------------------
// Byte buffers

// A static text holding only the terminating zero.
const char* EmptyCString();
size_t StringLength(const char* text);
// Overlapping ranges are handled.
char* MoveBytes(char* destination, const char* source, size_t n);
// Copy [first, last); CopyChars returns the destination's start, CopyCharRange its end.
char* CopyChars(char* destination, const char* first, const char* last);
char* CopyCharRange(char* destination, const char* first, const char* last);

// ---------------------------------------------------------------------------------------------
// Comparisons. "count", when given, receives the number of equal leading bytes (of a).

// -1, 0 or 1 by unsigned bytes; the terminator takes part as the byte 0.
int32_t CompareText(const char* a, const char* b, size_t* count = nullptr);
// CompareBytes over the shorter length, else the length difference.
int32_t CompareTextN(const char* a, size_t lengthA, const char* b, size_t lengthB, size_t* count = nullptr);
// 0, 1 or -1 by the first differing unsigned byte.
int32_t CompareBytes(const char* a, const char* b, size_t n, size_t* count = nullptr);
// Only A-Z fold; double-byte characters compare exactly. The results are byte differences.
int32_t CompareNoCase(const char* a, const char* b, size_t* count = nullptr);
int32_t CompareNoCaseN(const char* a, size_t lengthA, const char* b, size_t lengthB, size_t* count = nullptr);
// One character of zero-terminated texts; both positions advance on equality. A lead byte directly
// followed by the terminator is taken as a one-byte character, so nothing is read past the text.
int32_t CompareCharNoCase(const char*& a, const char*& b);

// ---------------------------------------------------------------------------------------------
// Searches over counted texts (null when not found)

const char* FindByte(const char* text, size_t length, char c);
const char* ReverseFindByte(const char* text, size_t length, char c);
const char* FindBytes(const char* text, size_t length, const char* pattern, size_t patternLength);

// ---------------------------------------------------------------------------------------------
// The string

// "Not found" index of every string search: all 32 bits set.
constexpr size_t npos = 0xFFFFFFFFu;

namespace _TK {

template <class C, class UC>
struct _CCTr {
    static C* Copy(C* destination, const C* source, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            destination[i] = source[i];
        return destination;
    }
};

// Byte string: {data, length, capacity}. Without a buffer data is null and both counts are 0; with
// one, the byte at length is 0 and length < capacity. Capacity follows GrowCapacity and never shrinks
// on assignment. The search members work on char text (the only instance the system uses).
template <class C, class UC, class Tr, class Al>
class _CBStr {
public:
    static constexpr size_t npos = ::npos;

    _CBStr() noexcept = default;

    _CBStr(const C* text) { Init(text, StringLength(text)); }
    _CBStr(const C* text, size_t count) { Init(text, count); }
    _CBStr(const _CBStr& other) { Init(other.CStr(), other.length_); }
    _CBStr(_CBStr&& other) noexcept : data_(other.data_), length_(other.length_), capacity_(other.capacity_)
    {
        other.data_ = nullptr;
        other.length_ = other.capacity_ = 0;
    }

    virtual ~_CBStr() { Reserve(0); }

    _CBStr& operator=(const _CBStr& other)
    {
        Assign(other.CStr(), other.length_);
        return *this;
    }
    _CBStr& operator=(const C* text)
    {
        Assign(text, StringLength(text));
        return *this;
    }

    _CBStr& operator+=(const C* text) { return Append(text, StringLength(text)); }
    _CBStr& operator+=(const _CBStr& other) { return Append(other.CStr(), other.length_); }
    _CBStr& operator+=(C c) { return Append(&c, 1); }

    // Appends count bytes; the source may lie inside this string.
    _CBStr& Append(const C* text, size_t count)
    {
        const size_t need = size_t(length_) + count + 1;
        if (need > capacity_) {
            const size_t cap = Checked(GrowCapacity(need));
            C* room = Al::Allocate(cap);
            Tr::Copy(room, CStr(), length_);
            Tr::Copy(room + length_, text, count);
            Al::Deallocate(data_);
            data_ = room;
            capacity_ = uint32_t(cap);
        } else {
            MoveBytes(data_ + length_, text, count);
        }
        length_ = uint32_t(length_ + count);
        data_[length_] = 0;
        return *this;
    }

    const C* CStr() const noexcept { return data_ ? data_ : EmptyCString(); }
    size_t Length() const noexcept { return length_; }
    size_t Capacity() const noexcept { return capacity_; }
    bool Empty() const noexcept { return length_ == 0; }
    C operator[](size_t i) const noexcept { return CStr()[i]; }

    // n counts the terminating zero; 0 frees the buffer; a larger n than the capacity regrows.
    void Reserve(size_t n)
    {
        if (n == 0) {
            Al::Deallocate(data_);
            data_ = nullptr;
            length_ = capacity_ = 0;
            return;
        }
        if (n <= capacity_)
            return;
        const size_t cap = Checked(GrowCapacity(n));
        C* room = Al::Allocate(cap);
        if (data_)
            Tr::Copy(room, data_, size_t(length_) + 1);
        else
            room[0] = 0;
        Al::Deallocate(data_);
        data_ = room;
        capacity_ = uint32_t(cap);
    }

    static size_t GrowCapacity(size_t n) { return _TK::GrowCapacity(n); }

    size_t FindChar(C c) const { return Index(FindByte(CStr(), length_, c)); }

    // position must be a character start not past the length (past it finds nothing).
    size_t FindCharFrom(size_t position, C c) const
    {
        if (position > length_)
            return npos;
        return Index(FindByte(CStr() + position, length_ - position, c));
    }

    size_t ReverseFindChar(C c) const { return Index(ReverseFindByte(CStr(), length_, c)); }

    size_t FindString(const C* text) const { return FindString(0, text); }
    size_t FindString(size_t position, const C* text) const { return FindFrom(position, text, StringLength(text)); }
    size_t FindString(size_t position, const _CBStr& text) const { return FindFrom(position, text.CStr(), text.length_); }

private:
    static size_t Checked(size_t cap)
    {
        if (cap > 0xFFFFFFFFu)
            throw std::bad_alloc();
        return cap;
    }

    // Every construction from text reserves length + 1, so even an empty text gets a buffer.
    void Init(const C* text, size_t count)
    {
        const size_t cap = Checked(GrowCapacity(count + 1));
        data_ = Al::Allocate(cap);
        capacity_ = uint32_t(cap);
        Tr::Copy(data_, text, count);
        length_ = uint32_t(count);
        data_[length_] = 0;
    }

    // Assignment keeps the buffer when it is big enough; the source may lie inside it.
    void Assign(const C* text, size_t count)
    {
        if (count + 1 > capacity_) {
            const size_t cap = Checked(GrowCapacity(count + 1));
            C* room = Al::Allocate(cap);
            Tr::Copy(room, text, count);
            Al::Deallocate(data_);
            data_ = room;
            capacity_ = uint32_t(cap);
        } else {
            MoveBytes(data_, text, count);
        }
        length_ = uint32_t(count);
        data_[length_] = 0;
    }

    size_t Index(const C* found) const { return found ? size_t(found - CStr()) : npos; }

    size_t FindFrom(size_t position, const C* text, size_t count) const
    {
        if (position > length_)
            return npos;
        return Index(FindBytes(CStr() + position, length_ - position, text, count));
    }

    C* data_ = nullptr;
    uint32_t length_ = 0;
    uint32_t capacity_ = 0;
};

} // namespace _TK

using AMString = _TK::_CBStr<char, unsigned char, _TK::_CCTr<char, unsigned char>, _TK::_CAl<char>>;

// ---------------------------------------------------------------------------------------------
// Editing and conversion

AMString TrimLeft(const AMString& text);
// Character by character: a double-byte character ends a run of blanks.
AMString TrimRight(const AMString& text);
AMString TrimText(const AMString& text);
// Left to right without overlap; an empty search text gives a copy and a count of 0.
AMString ReplaceAll(const AMString& source, const AMString& search, const AMString& replacement,
                    size_t* count = nullptr);
// A group size above 0 puts "," between groups of that many digits counted from the right.
AMString IntToText(int32_t value, int groupSize = 0);
AMString UIntToText(uint32_t value, int groupSize = 0);
// The same for counts beyond 32 bits (a pixel count of a large picture).
AMString UInt64ToText(uint64_t value, int groupSize = 0);
// Skips to the first digit or "-", then accumulates digits modulo 2^32.
int32_t TextToInt(const AMString& text);
// Replaces the first "%s" that does not directly follow a "%"; "%%" stays as it is.
AMString FormatArg(const AMString& format, const AMString& argument);

AMString operator+(const AMString& a, const char* b);
AMString operator+(const AMString& a, const AMString& b);
AMString operator+(const char* a, const AMString& b);

namespace _TK {
using ::CompareBytes;
using ::CompareCharNoCase;
using ::CompareNoCase;
using ::CompareNoCaseN;
using ::CompareText;
using ::CompareTextN;
using ::FindByte;
using ::FindBytes;
using ::FormatArg;
using ::IntToText;
using ::ReplaceAll;
using ::ReverseFindByte;
using ::StringLength;
using ::TextToInt;
using ::TrimLeft;
using ::TrimRight;
using ::TrimText;
using ::UInt64ToText;
using ::UIntToText;
} // namespace _TK
