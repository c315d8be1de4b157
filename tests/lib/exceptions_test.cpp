#include "platform/win32/exceptions.h"

#include <gtest/gtest.h>

namespace {

template <class Thrown, class Caught>
bool caughtAs()
{
    try {
        throw Thrown();
    } catch (const Caught&) {
        return true;
    } catch (...) {
        return false;
    }
}

TEST(Exceptions, BaseHandlersReceiveDerivedClasses)
{
    EXPECT_TRUE((caughtAs<_TK::ADomainError, _TK::ALogicError>()));
    EXPECT_TRUE((caughtAs<_TK::AIOError, _TK::ASystemError>()));
    EXPECT_FALSE((caughtAs<_TK::ALogicError, _TK::ADomainError>()));
    EXPECT_FALSE((caughtAs<_TK::ARuntimeError, _TK::ALogicError>()));
    EXPECT_FALSE((caughtAs<_TK::ASystemError, _TK::ALogicError>()));
}

TEST(Exceptions, StdExceptionReceivesEveryClass)
{
    EXPECT_TRUE((caughtAs<_TK::ALogicError, std::exception>()));
    EXPECT_TRUE((caughtAs<_TK::ADomainError, std::exception>()));
    EXPECT_TRUE((caughtAs<_TK::ARuntimeError, std::exception>()));
    EXPECT_TRUE((caughtAs<_TK::ASystemError, std::exception>()));
    EXPECT_TRUE((caughtAs<_TK::AIOError, std::exception>()));
}

} // namespace
