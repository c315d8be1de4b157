#include "lib/Recordbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>

using _TK::ARecordBase;

namespace {

// A store in memory: values keep the exact bytes written, as the registry does.
class MemoryStore : public ARecordBase {
public:
    bool Read(const char* section, const char* name, char* buffer, uint32_t& size) override
    {
        auto it = values.find({section, name});
        if (it == values.end() || it->second.size() > size)
            return false;
        std::memcpy(buffer, it->second.data(), it->second.size());
        size = uint32_t(it->second.size());
        return true;
    }
    bool Write(const char* section, const char* name, const char* data, uint32_t size) override
    {
        if (failWrites)
            return false;
        values[{section, name}] = std::string(data, size);
        return true;
    }
    bool DeleteKey(const char*) override { return false; }
    bool DeleteValue(const char* section, const char* name) override
    {
        ++deletes;
        return values.erase({section, name}) == 1;
    }

    // The stored text without its terminating zero, or "<missing>".
    std::string Text(const char* section, const char* name) const
    {
        auto it = values.find({section, name});
        if (it == values.end())
            return "<missing>";
        std::string s = it->second;
        if (!s.empty() && s.back() == '\0')
            s.pop_back();
        return s;
    }
    void Put(const char* section, const char* name, std::string bytes) { values[{section, name}] = std::move(bytes); }

    std::map<std::pair<std::string, std::string>, std::string> values;
    bool failWrites = false;
    int deletes = 0;
};

TEST(RecordBase, TypedReadsFollowTheTextRules)
{
    MemoryStore s;
    struct Case {
        const char* text; // null: no value
        bool asBool;      // read with default true
        int32_t asInteger; // read with default 7
        const char* asString; // read with default "def"
    } cases[] = {
        {"1x", true, 1, "1x"},
        {"0", false, 0, "0"},
        {"x", true, 0, "x"},
        {"", true, 0, "def"},  // an empty integer text is 0, not the default
        {"12abc", true, 12, "12abc"},
        {"x-12", true, -12, "x-12"},
        {nullptr, true, 7, "def"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "<missing>");
        s.values.erase({"S", "v"});
        if (c.text)
            s.Put("S", "v", std::string(c.text) + '\0');
        EXPECT_EQ(s.ReadBool("S", "v", true), c.asBool);
        EXPECT_EQ(s.ReadBool("S", "v", false), c.asBool && c.text && (c.text[0] == '1'));
        EXPECT_EQ(s.ReadInteger("S", "v", 7), c.asInteger);
        EXPECT_STREQ(s.ReadString("S", "v", "def"), c.asString);
    }
    ASSERT_TRUE(s.WriteInteger("S", "n", -2147483647 - 1));
    ASSERT_TRUE(s.WriteBool("S", "b", false));
    EXPECT_EQ(s.values[std::make_pair(std::string("S"), std::string("n"))], std::string("-2147483648", 12)); // with its zero
    EXPECT_EQ(s.values[std::make_pair(std::string("S"), std::string("b"))], std::string("0", 2));
}

TEST(RecordBase, AStringReadShowsOnlyTheBytesOfItsOwnValue)
{
    MemoryStore s;
    s.Put("S", "long", std::string("a much longer value") + '\0');
    s.Put("S", "short", "ab"); // stored without its zero by some other writer
    EXPECT_STREQ(s.ReadString("S", "long", "def"), "a much longer value");
    EXPECT_STREQ(s.ReadString("S", "short", "def"), "ab");
    EXPECT_EQ(s.ReadInteger("S", "short", 5), 0);

    // A value that fills the buffer exactly, without a zero, still ends inside it.
    s.Put("S", "full", std::string(s.BufferSize(), 'z'));
    const char* text = s.ReadString("S", "full", "def");
    EXPECT_EQ(std::strlen(text), s.BufferSize());
    // One byte more does not fit the buffer: the default.
    s.Put("S", "over", std::string(s.BufferSize() + 1, 'z'));
    EXPECT_STREQ(s.ReadString("S", "over", "def"), "def");
}

TEST(RecordBase, TheValueSizeGrowsWithLongStringsAndIsBounded)
{
    MemoryStore s;
    const std::string text(300, 'q');
    ASSERT_TRUE(s.WriteString("S", "v", text.c_str()));
    EXPECT_EQ(s.BufferSize(), 301u);
    EXPECT_EQ(s.Text("Record Base", "value size"), "301");

    MemoryStore fresh; // a new store on the same values reads the string whole
    fresh.values = s.values;
    EXPECT_EQ(fresh.BufferSize(), 264u);
    EXPECT_EQ(fresh.ReadString("S", "v", "def"), text);
    EXPECT_EQ(fresh.BufferSize(), 301u);

    // A damaged or hostile size is taken as missing and written again; nothing grows.
    for (const char* damaged : {"-1", "4000000000", "99999999"}) {
        MemoryStore d;
        d.Put("Record Base", "value size", std::string(damaged) + '\0');
        d.Put("S", "v", std::string("x") + '\0');
        EXPECT_STREQ(d.ReadString("S", "v", "def"), "x") << damaged;
        EXPECT_EQ(d.BufferSize(), 264u) << damaged;
        EXPECT_EQ(d.Text("Record Base", "value size"), "264") << damaged;
    }

    // When "value size" cannot be written, the read gives the default and the write fails.
    MemoryStore locked;
    locked.Put("S", "v", std::string("x") + '\0');
    locked.failWrites = true;
    EXPECT_STREQ(locked.ReadString("S", "v", "def"), "def");
    EXPECT_FALSE(locked.WriteString("S", "w", text.c_str()));
}

TEST(RecordBase, ListsExtendShrinkAndDelete)
{
    MemoryStore s;
    ASSERT_TRUE(s.WriteStringItem("L", 5, "five"));
    EXPECT_EQ(s.ReadStringCount("L"), 6u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(s.ReadStringItem("L", i, "none"), "none");

    MemoryStore t;
    for (uint32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(t.WriteIntegerItem("L", i, int32_t(i * 10)));
    ASSERT_TRUE(t.WriteIntegerCount("L", 2));
    EXPECT_EQ(t.Text("L", "count"), "2");
    for (const char* gone : {"item2", "item3", "item4"})
        EXPECT_EQ(t.Text("L", gone), "<missing>");
    EXPECT_EQ(t.ReadIntegerItem("L", 1, -1), 10);

    MemoryStore u;
    for (const char* item : {"a", "b", "c"})
        ASSERT_TRUE(u.WriteStringItem("L", u.ReadStringCount("L"), item));
    ASSERT_TRUE(u.DeleteStringItem("L", 1));
    EXPECT_EQ(u.ReadStringCount("L"), 2u);
    EXPECT_STREQ(u.ReadStringItem("L", 0, ""), "a");
    EXPECT_STREQ(u.ReadStringItem("L", 1, ""), "c");
    EXPECT_EQ(u.Text("L", "item2"), "<missing>");
    auto before = u.values;
    EXPECT_FALSE(u.DeleteStringItem("L", 2));
    EXPECT_EQ(u.values, before);

    MemoryStore b;
    ASSERT_TRUE(b.WriteBoolItem("B", 1, true));
    EXPECT_EQ(b.ReadBoolCount("B"), 2u);
    EXPECT_TRUE(b.ReadBoolItem("B", 1, false));
    EXPECT_FALSE(b.ReadBoolItem("B", 0, false));
}

TEST(RecordBase, ADamagedCountReadsAsAnEmptyList)
{
    for (const char* damaged : {"4000000000", "-1", "65537"}) {
        SCOPED_TRACE(damaged);
        MemoryStore s;
        s.Put("L", "count", std::string(damaged) + '\0');
        EXPECT_EQ(s.ReadStringCount("L"), 0u);
        EXPECT_FALSE(s.DeleteStringItem("L", 0));
        EXPECT_FALSE(s.DeleteIntegerItem("L", 3));
        ASSERT_TRUE(s.WriteStringCount("L", 0));
        EXPECT_EQ(s.deletes, 0); // no walk over billions of items
        ASSERT_TRUE(s.WriteStringItem("L", 0, "x"));
        EXPECT_EQ(s.Text("L", "count"), "1");
    }
}

} // namespace
