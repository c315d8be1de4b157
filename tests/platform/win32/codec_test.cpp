#include "platform/win32/codec.h"

#include <gtest/gtest.h>

namespace {

TEST(Codec, ConvertsBothWays)
{
    struct Case {
        std::string utf8, cp932;
    };
    const Case cases[] = {
        {"C:\\a~b.jpg", "C:\\a~b.jpg"},                                  // 5C and 7E stay ASCII
        {"エラー", "\x83\x47\x83\x89\x81\x5B"},
        {"問い合わせ", "\x96\xE2\x82\xA2\x8D\x87\x82\xED\x82\xB9"},
        {"表", "\x95\x5C"},                                                // trail byte 5C
        {"ｱ", "\xB1"},                                                     // half-width kana
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(w32::Utf8ToCp932(c.utf8, out)) << c.utf8;
        EXPECT_EQ(out, c.cp932);
        ASSERT_TRUE(w32::Cp932ToUtf8(c.cp932, out)) << c.utf8;
        EXPECT_EQ(out, c.utf8);
    }
}

TEST(Codec, RefusesWhatDoesNotSurviveTheRoundTrip)
{
    const char* utf8Refused[] = {
        "¥",        // would become the separator 5C
        "a‾b",      // overline, would become 7E
        "한국",     // not in the code page
        "😀",
        "纊",       // FA 5C: lead byte outside the program's table
        "髙",       // FB FC
        "\xFF\xFE", // not UTF-8
    };
    for (const char* s : utf8Refused) {
        std::string out = "untouched";
        EXPECT_FALSE(w32::Utf8ToCp932(s, out)) << s;
        EXPECT_EQ(out, "untouched");
    }
    const std::string cp932Refused[] = {
        "\xFA\x5C", "\xF0\x40", "a\x80", "\xA0", "\xFD", "\x82", "\x81\x20", "\x81\x7F",
    };
    for (const std::string& s : cp932Refused) {
        std::string out;
        EXPECT_FALSE(w32::Cp932ToUtf8(s, out)) << s;
        EXPECT_FALSE(w32::IsWalkableCp932(s));
    }
}

} // namespace
