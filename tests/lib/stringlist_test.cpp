/*
 * Checks that AStringList splits text on a separator string into every piece, including empty
 * ones, without cutting inside a double-byte character, and that Join, TrimAll and RemoveEmpty
 * give the results expected below.
 */
#include "lib/Stringlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies each piece by pointer and length, so every byte counts in the comparison.
std::vector<std::string> Items(const _TK::AStringList& list)
{
    std::vector<std::string> out;
    for (const AMString& s : list)
        out.emplace_back(s.CStr(), s.Length());
    return out;
}

TEST(StringList, SplitKeepsEveryPieceAndStepsOverDoubleByteCharacters)
{
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> items;
    } cases[] = {
        {"", ":", {""}},
        {"a:b", ":", {"a", "b"}},
        {":a::", ":", {"", "a", "", ""}},
        {"ab--cd", "--", {"ab", "cd"}},
        {"\x95\x5c\\z", "\\", {"\x95\x5c", "z"}}, // the trail byte 5C of 95 5C is no separator
        {"abc", "", {"abc"}},                      // an empty separator cuts nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A text with n separators gives n + 1 pieces: ":a::" has three colons and yields four.
        _TK::AStringList list(AMString(c.text), AMString(c.separator));
        EXPECT_EQ(Items(list), c.items);
    }
}

TEST(StringList, JoinTrimAndRemoveEmpty)
{
    _TK::AStringList list(AMString(" a ? ?b\t?"), AMString("?"));
    EXPECT_EQ(Items(list), (std::vector<std::string>{" a ", " ", "b\t", ""}));
    // Join puts the separator only between pieces, so the trailing empty piece leaves the result
    // ending in "|".
    EXPECT_STREQ(list.Join(AMString("|")).CStr(), " a | |b\t|");
    list.TrimAll();
    list.RemoveEmpty();
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b"}));
    EXPECT_STREQ(_TK::AStringList().Join(AMString(",")).CStr(), "");
}

} // namespace
