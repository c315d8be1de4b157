/*
 * Checks the basic and named colour tables: their sizes, chosen rows with name, components and
 * packed value, the names' uniqueness and length, and which values occur more than once. The
 * packed value holds red in the low byte and blue in the high byte, so red 255,0,0 gives 0x0000FF.
 * The duplicate test maps each value to its rows in table order, basic rows first, and compares
 * the resulting pairs with a fixed list.
 */
#include "lib/Sjistext.h"
#include "ui/colorpicker/ColorTables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Copies the char8_t name as bytes into a std::string, so it can be stored in a set or map and
// streamed into failure messages.
std::string Name(const AColorTableRow& row)
{
    return std::string(reinterpret_cast<const char*>(row.name));
}

TEST(ColorTables, CountsAndSampleRows)
{
    // Fails the build, not just the test, if either table's length changes.
    static_assert(BasicColorCount == 16 && NamedColorCount == 416);
    struct Sample {
        bool basic;
        int index;
        const char8_t* name;
        int red, green, blue;
        TColor value;
    };
    const Sample samples[] = {
        {true, 0, u8"aqua (空色)", 0, 255, 255, 0xFFFF00},
        {true, 1, u8"black (黒色)", 0, 0, 0, 0x000000},
        {true, 7, u8"maroon (栗色)", 128, 0, 0, 0x000080},
        {true, 11, u8"red (赤色)", 255, 0, 0, 0x0000FF},
        {true, 13, u8"teal (暗青緑色)", 0, 128, 128, 0x808000},
        {true, 15, u8"yellow (黄色)", 255, 255, 0, 0x00FFFF},
        {false, 0, u8"alice blue", 0xF0, 0xF8, 0xFF, 0xFFF8F0},
        // Bare and hyphenated names before the numbered shades of the same word.
        {false, 21, u8"blue-violet", 0x8A, 0x2B, 0xE2, 0xE22B8A},
        {false, 22, u8"blue 1", 0x00, 0x00, 0xFF, 0xFF0000},
        {false, 63, u8"dark", 0xBD, 0xB7, 0x6B, 0x6BB7BD},
        {false, 70, u8"dark khaki", 0xBD, 0xB7, 0x6B, 0x6BB7BD},
        {false, 71, u8"dark nessy", 0xDE, 0x00, 0xA5, 0xA500DE},
        {false, 171, u8"light", 0xF0, 0x80, 0x80, 0x8080F0},
        {false, 183, u8"light goldenrod-yellow", 0xFA, 0xFA, 0xD2, 0xD2FAFA},
        {false, 226, u8"medium", 0xD1, 0xC1, 0x66, 0x66C1D1},
        {false, 265, u8"orange-red 1", 0xFF, 0x45, 0x00, 0x0045FF},
        {false, 269, u8"orange 1", 0xFF, 0xA5, 0x00, 0x00A5FF},
        {false, 278, u8"pale", 0x73, 0xDE, 0x78, 0x78DE73},
        {false, 295, u8"papaya", 0xFF, 0xEF, 0xD5, 0xD5EFFF},
        {false, 316, u8"red 1", 0xFF, 0x00, 0x00, 0x0000FF},
        {false, 393, u8"transparent", 0x00, 0x00, 0x01, 0x010000},
        {false, 403, u8"violet-red 3", 0xCD, 0x32, 0x78, 0x7832CD},
        {false, 404, u8"violetred 4", 0x8B, 0x22, 0x52, 0x52228B},
        {false, 415, u8"yellow 4", 0x8B, 0x8B, 0x00, 0x008B8B},
    };
    for (const Sample& s : samples) {
        const AColorTableRow& row = s.basic ? BasicColorTable[s.index] : NamedColorTable[s.index];
        SCOPED_TRACE((s.basic ? "basic " : "named ") + std::to_string(s.index));
        // Compared as u8string_view, so the whole name up to its terminator must match, not just a
        // prefix.
        EXPECT_EQ(std::u8string_view(row.name), std::u8string_view(s.name));
        EXPECT_EQ(row.red, s.red);
        EXPECT_EQ(row.green, s.green);
        EXPECT_EQ(row.blue, s.blue);
        EXPECT_EQ(row.Value(), s.value);
    }
}

TEST(ColorTables, NamesAreUniqueShortAndOfTheirAlphabet)
{
    std::set<std::string> names;
    for (const AColorTableRow& row : BasicColorTable) {
        EXPECT_TRUE(names.insert(Name(row)).second) << Name(row);
        // Basic names include Japanese, so their length is measured after conversion to Shift JIS;
        // 22 bytes at most.
        EXPECT_LE(_TK::SjisFromUtf8(row.name).Length(), 22u) << Name(row);
    }
    for (const AColorTableRow& row : NamedColorTable) {
        const std::string n = Name(row);
        EXPECT_TRUE(names.insert(n).second) << n;
        EXPECT_LE(n.size(), 22u) << n;
        // Named rows use only lowercase letters, space, hyphen and the digits 1 to 4.
        EXPECT_EQ(n.find_first_not_of("abcdefghijklmnopqrstuvwxyz -1234"), std::string::npos) << n;
        EXPECT_NE(row.Value(), 0) << n; // black is only the basic "black"
    }
}

// Every value that occurs twice, as (first row, second row) in table order, basic table first; no
// value occurs three times.
TEST(ColorTables, DuplicateValuesAreExactlyTheKnownPairs)
{
    // The basic table is added first, so in a pair of basic and named rows the basic name comes
    // first.
    std::map<TColor, std::vector<std::string>> rows;
    for (const AColorTableRow& row : BasicColorTable)
        rows[row.Value()].push_back(Name(row));
    for (const AColorTableRow& row : NamedColorTable)
        rows[row.Value()].push_back(Name(row));
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto& [value, names] : rows) {
        // ASSERT ends the test at the first value shared by three rows, before pairs are
        // collected.
        ASSERT_LE(names.size(), 2u) << value;
        if (names.size() == 2)
            pairs.insert({names[0], names[1]});
    }
    auto u8 = [](const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); };
    const std::set<std::pair<std::string, std::string>> expected = {
        {u8(u8"aqua (空色)"), "cyan 1"},
        {u8(u8"blue (青色)"), "blue 1"},
        {u8(u8"fuchsia (赤紫色)"), "magenta 1"},
        {u8(u8"gray (灰色)"), "gray"},
        {u8(u8"lime (濃緑色)"), "green 1"},
        {u8(u8"red (赤色)"), "red 1"},
        {u8(u8"yellow (黄色)"), "yellow 1"},
        {"burlywood", "tan"},
        {"chocolate 4", "saddle brown"},
        {"dark", "dark khaki"},
        {"dark salmon", "salmon"},
        {"light", "light coral"},
        {"light blue", "light sky blue 1"},
        {"medium", "medium goldenrod"},
        {"pale", "pale green"},
        {"peru", "tan 3"},
    };
    EXPECT_EQ(pairs, expected);
    // 432 rows with 16 values shared by two rows each gives 416 distinct values. This holds only
    // because no value occurs three times.
    EXPECT_EQ(rows.size(), 16u + 416u - 16u);
}

} // namespace
