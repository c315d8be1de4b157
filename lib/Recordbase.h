// The settings store: every value is text, read with a default and written with a success flag;
// lists are a value "count" and one value "itemN" per entry (N from 0).
#pragma once

#include "lib/Containers.h"

#include <cstdint>

namespace _TK {

// The name that a new store writes as "Record Base" / "encoding" when none is stored. Texts are
// stored as the program's Shift-JIS bytes whatever the name says.
enum TRecordEncoding : unsigned char { reSjis = 0, reJis = 1, reEuc = 2, reUnicode = 3, reUtf8 = 4 };

class ARecordBase {
public:
    ARecordBase();
    ARecordBase(const ARecordBase&) = delete;
    ARecordBase& operator=(const ARecordBase&) = delete;

    // Reads a value into buffer[0..size); on success `size` becomes the number of bytes read.
    virtual bool Read(const char* section, const char* name, char* buffer, uint32_t& size) = 0;
    // Writes `size` bytes of `data` as the value's text.
    virtual bool Write(const char* section, const char* name, const char* data, uint32_t size) = 0;
    virtual ~ARecordBase();
    virtual bool DeleteKey(const char* section) = 0;
    virtual bool DeleteValue(const char* section, const char* name) = 0;

    bool ReadBool(const char* section, const char* name, bool defaultValue);
    int32_t ReadInteger(const char* section, const char* name, int32_t defaultValue);
    // The text points into the store's buffer (valid until the next call on this store) or is the
    // default itself.
    const char* ReadString(const char* section, const char* name, const char* defaultText);
    bool WriteBool(const char* section, const char* name, bool value);
    bool WriteInteger(const char* section, const char* name, int32_t value);
    bool WriteString(const char* section, const char* name, const char* text);

    uint32_t ReadStringCount(const char* section);
    const char* ReadStringItem(const char* section, uint32_t index, const char* defaultText);
    bool WriteStringCount(const char* section, uint32_t count);
    bool WriteStringItem(const char* section, uint32_t index, const char* text);
    bool DeleteStringItem(const char* section, uint32_t index);

    uint32_t ReadIntegerCount(const char* section);
    int32_t ReadIntegerItem(const char* section, uint32_t index, int32_t defaultValue);
    bool WriteIntegerCount(const char* section, uint32_t count);
    bool WriteIntegerItem(const char* section, uint32_t index, int32_t value);
    bool DeleteIntegerItem(const char* section, uint32_t index);

    uint32_t ReadBoolCount(const char* section);
    bool ReadBoolItem(const char* section, uint32_t index, bool defaultValue);
    bool WriteBoolCount(const char* section, uint32_t count);
    bool WriteBoolItem(const char* section, uint32_t index, bool value);

    // The size of the value buffer in characters (264 for a new store).
    uint32_t BufferSize() const { return uint32_t(buffer_.size() - 1); }

    // Stored sizes and counts above these read as missing: a damaged or hostile store never makes
    // the program allocate gigabytes or loop billions of times.
    static constexpr uint32_t kMaxValueSize = 1u << 20;
    static constexpr uint32_t kMaxCount = 65536;

protected:
    // Reads "Record Base" / "encoding" (default: the name of `encoding`) and writes it back.
    void InitEncoding(TRecordEncoding encoding);

private:
    // Reads a value into the buffer, ended by a zero after the bytes read; false when unreadable.
    bool ReadText(const char* section, const char* name);
    bool WriteText(const char* section, const char* name, const char* text, uint32_t length);
    void Grow(uint32_t size);
    uint32_t ReadCount(const char* section);
    bool WriteCount(const char* section, uint32_t count);

    // The value buffer: BufferSize() characters and one more that always ends the text read.
    _CVec<char> buffer_;
};

} // namespace _TK
