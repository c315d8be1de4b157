/*
 * Stores texts, integers and flags, and numbered lists of them, through the store's Read, Write
 * and DeleteValue members, passing every value through one shared buffer. Integers are written as
 * decimal text and flags as "1" or "0". A text returned by a read lives in that buffer until the
 * next read or write. ReadString and WriteString keep a "value size" entry under "Record Base", so
 * a later ReadString grows its buffer to that size before reading. A list is a "count" value plus
 * entries named item0, item1, … in the same section; writing an item raises the count, and the
 * delete calls shift later items down.
 */
#include "lib/Recordbase.h"

#include "lib/Mstring.h"

#include <cstring>

namespace _TK {

namespace {

const char kRecordBase[] = "Record Base";
const char kValueSize[] = "value size";
const char kEncoding[] = "encoding";
const char kCount[] = "count";

// Example: index 12 gives "item12".
AMString ItemName(uint32_t index)
{
    return AMString("item") + UIntToText(index);
}

} // namespace

// The buffer starts one byte above 264, just as Grow sizes it one byte above the size asked for.
// That byte has room for the zero ReadText and WriteText put after the text.
ARecordBase::ARecordBase() : buffer_(264 + 1, '\0') {}

ARecordBase::~ARecordBase() = default;

void ARecordBase::Grow(uint32_t size)
{
    // Only grows; a smaller request leaves the buffer as it is.
    if (size > BufferSize())
        buffer_.Resize(size_t(size) + 1, '\0');
}

bool ARecordBase::ReadText(const char* section, const char* name)
{
    uint32_t size = BufferSize();
    // size goes in as the room available and comes back as the byte count stored. A count above
    // the room counts as failure.
    if (!Read(section, name, buffer_.data(), size) || size > BufferSize())
        return false;
    // Ends the text at the bytes just read: nothing of an earlier, longer value shows through, and a
    // value without its zero that fills the buffer still ends inside it.
    buffer_[size] = '\0';
    return true;
}

bool ARecordBase::WriteText(const char* section, const char* name, const char* text, uint32_t length)
{
    // memmove because the text may already lie inside buffer_. length + 1 bytes are written, so
    // the zero is stored with the text.
    std::memmove(buffer_.data(), text, length);
    buffer_[length] = '\0';
    return Write(section, name, buffer_.data(), length + 1);
}

bool ARecordBase::ReadBool(const char* section, const char* name, bool defaultValue)
{
    if (!ReadText(section, name))
        return defaultValue;
    // Only the first byte decides, so "10" reads as true and "yes" gives the default.
    if (buffer_[0] == '1')
        return true;
    if (buffer_[0] == '0')
        return false;
    return defaultValue;
}

int32_t ARecordBase::ReadInteger(const char* section, const char* name, int32_t defaultValue)
{
    if (!ReadText(section, name))
        return defaultValue;
    // A stored text without digits gives 0, not the default.
    return TextToInt(AMString(buffer_.data()));
}

const char* ARecordBase::ReadString(const char* section, const char* name, const char* defaultText)
{
    uint32_t stored = uint32_t(ReadInteger(kRecordBase, kValueSize, 0));
    if (stored > kMaxValueSize)
        stored = 0; // damaged: taken as missing, and rewritten below
    // A smaller or missing stored size is replaced by this buffer's size. A larger one grows the
    // buffer first, so values written with a bigger buffer fit.
    if (stored < BufferSize()) {
        if (!WriteInteger(kRecordBase, kValueSize, int32_t(BufferSize())))
            return defaultText;
    } else if (stored > BufferSize()) {
        Grow(stored);
    }
    // An empty stored text also gives defaultText. The returned pointer is into the shared buffer
    // and is overwritten by the next read or write.
    if (!ReadText(section, name) || buffer_[0] == '\0')
        return defaultText;
    return buffer_.data();
}

bool ARecordBase::WriteBool(const char* section, const char* name, bool value)
{
    return WriteText(section, name, value ? "1" : "0", 1);
}

bool ARecordBase::WriteInteger(const char* section, const char* name, int32_t value)
{
    // At most 11 bytes ("-2147483648"), so it always fits the starting buffer.
    AMString text = IntToText(value, 0);
    return WriteText(section, name, text.CStr(), uint32_t(text.Length()));
}

bool ARecordBase::WriteString(const char* section, const char* name, const char* text)
{
    // The text may be one this store returned, inside its own buffer: keep a copy across the steps.
    AMString copy(text);
    const size_t length = copy.Length();
    // A text that does not fit grows the buffer and records the new size, so a later ReadString
    // grows before reading it back.
    if (length + 1 > BufferSize()) {
        if (length + 1 > kMaxValueSize)
            return false; // the store would not read it back
        Grow(uint32_t(length + 1));
        if (!WriteInteger(kRecordBase, kValueSize, int32_t(BufferSize())))
            return false;
    }
    return WriteText(section, name, copy.CStr(), uint32_t(length));
}

// ---- lists ---------------------------------------------------------------------------------------

uint32_t ARecordBase::ReadCount(const char* section)
{
    uint32_t count = uint32_t(ReadInteger(section, kCount, 0));
    // A count above kMaxCount is read as an empty list.
    return count > kMaxCount ? 0 : count;
}

bool ARecordBase::WriteCount(const char* section, uint32_t count)
{
    // The old count is read first so that the items from count up to old - 1 can be removed.
    // Example: going from 5 to 3 deletes item3 and item4.
    uint32_t old = ReadCount(section);
    if (!WriteInteger(section, kCount, int32_t(count)))
        return false;
    for (uint32_t i = count; i < old; ++i)
        DeleteValue(section, ItemName(i).CStr());
    return true;
}

uint32_t ARecordBase::ReadStringCount(const char* section) { return ReadCount(section); }
uint32_t ARecordBase::ReadIntegerCount(const char* section) { return ReadCount(section); }
uint32_t ARecordBase::ReadBoolCount(const char* section) { return ReadCount(section); }
bool ARecordBase::WriteStringCount(const char* section, uint32_t count) { return WriteCount(section, count); }
bool ARecordBase::WriteIntegerCount(const char* section, uint32_t count) { return WriteCount(section, count); }
bool ARecordBase::WriteBoolCount(const char* section, uint32_t count) { return WriteCount(section, count); }

const char* ARecordBase::ReadStringItem(const char* section, uint32_t index, const char* defaultText)
{
    return ReadString(section, ItemName(index).CStr(), defaultText);
}

int32_t ARecordBase::ReadIntegerItem(const char* section, uint32_t index, int32_t defaultValue)
{
    return ReadInteger(section, ItemName(index).CStr(), defaultValue);
}

bool ARecordBase::ReadBoolItem(const char* section, uint32_t index, bool defaultValue)
{
    return ReadBool(section, ItemName(index).CStr(), defaultValue);
}

namespace {

// Writing item i extends the list to cover it.
template <class WriteItem>
bool WriteItemAndCount(ARecordBase& store, const char* section, uint32_t index, WriteItem write)
{
    // The item is written before the count, and a count already above index stays as it is. Every
    // list type shares the one "count" value, so ReadStringCount serves them all. Example: writing
    // item 7 to a list of 3 sets the count to 8, and items 3 to 6 stay unwritten.
    if (!write())
        return false;
    if (store.ReadStringCount(section) <= index && !store.WriteInteger(section, kCount, int32_t(index + 1)))
        return false;
    return true;
}

} // namespace

bool ARecordBase::WriteStringItem(const char* section, uint32_t index, const char* text)
{
    return WriteItemAndCount(*this, section, index,
                             [&] { return WriteString(section, ItemName(index).CStr(), text); });
}

bool ARecordBase::WriteIntegerItem(const char* section, uint32_t index, int32_t value)
{
    return WriteItemAndCount(*this, section, index,
                             [&] { return WriteInteger(section, ItemName(index).CStr(), value); });
}

bool ARecordBase::WriteBoolItem(const char* section, uint32_t index, bool value)
{
    return WriteItemAndCount(*this, section, index,
                             [&] { return WriteBool(section, ItemName(index).CStr(), value); });
}

bool ARecordBase::DeleteStringItem(const char* section, uint32_t index)
{
    uint32_t n = ReadCount(section);
    if (n <= index)
        return false;
    // Example: n = 4 and index 1 copy item2 to item1 and item3 to item2, then WriteCount(3)
    // deletes item3. A write that fails stops the loop and leaves the count unchanged.
    for (uint32_t j = index + 1; j < n; ++j) {
        // The text lies in the shared buffer; WriteString copies it before reusing the buffer. A
        // missing item becomes "".
        const char* text = ReadStringItem(section, j, "");
        if (!WriteString(section, ItemName(j - 1).CStr(), text))
            return false;
    }
    return WriteCount(section, n - 1);
}

bool ARecordBase::DeleteIntegerItem(const char* section, uint32_t index)
{
    uint32_t n = ReadCount(section);
    if (n <= index)
        return false;
    for (uint32_t j = index + 1; j < n; ++j) {
        int32_t value = ReadIntegerItem(section, j, 0);
        if (!WriteInteger(section, ItemName(j - 1).CStr(), value))
            return false;
    }
    return WriteCount(section, n - 1);
}

void ARecordBase::InitEncoding(TRecordEncoding encoding)
{
    static const char* const names[] = {"sjis", "jis", "euc", "unicode", "utf8"};
    // A value above reUtf8 has no default name. Reading and then writing back stores the default
    // on the first run and rewrites an existing name unchanged.
    const char* defaultName = encoding <= reUtf8 ? names[encoding] : "";
    const char* text = ReadString(kRecordBase, kEncoding, defaultName);
    WriteString(kRecordBase, kEncoding, text);
}

} // namespace _TK
