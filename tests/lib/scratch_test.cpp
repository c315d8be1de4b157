#include "lib/Scratch.h"

#include <gtest/gtest.h>

#include <thread>

using _TK::AScratch;

// A thread's next scratch that fits takes the smallest block that fits of those its last ones gave back;
// a scratch made while another is held, or on another thread, gets a block of its own.
TEST(Scratch, AThreadReusesItsLastBlock)
{
    void* first = nullptr;
    void* second = nullptr;
    {
        AScratch a(300000);
        first = a.Data();
        AScratch nested(250000);
        second = nested.Data();
        EXPECT_NE(second, first);
    }
    {
        AScratch smaller(200000);
        EXPECT_EQ(smaller.Data(), second);
        AScratch next(260000);
        EXPECT_EQ(next.Data(), first);
        std::thread([first] {
            AScratch other(1000);
            EXPECT_NE(other.Data(), first);
        }).join();
    }
    {
        AScratch larger(400000); // the kept block is too small: a new one, kept after it
        EXPECT_NE(larger.Data(), nullptr);
        static_cast<char*>(larger.Data())[399999] = 1;
    }
}
