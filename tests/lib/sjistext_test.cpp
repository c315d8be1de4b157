#include "lib/Sjistext.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(SjisText, LiteralsConvertOnce)
{
    const AMString& error = _TK::SjisLiteral<u8"エラー">();
    EXPECT_STREQ(error.CStr(), "\x83\x47\x83\x89\x81\x5B");
    EXPECT_EQ(&error, &_TK::SjisLiteral<u8"エラー">()); // the same object every time
    EXPECT_STREQ(_TK::SjisLiteral<u8"警告">().CStr(), "\x8C\x78\x8D\x90");
    EXPECT_STREQ(_TK::SjisFromUtf8(u8"情報 [x]").CStr(), "\x8F\xEE\x95\xF1 [x]");
    EXPECT_THROW(_TK::SjisFromUtf8(u8"¥"), std::invalid_argument);
}

} // namespace
