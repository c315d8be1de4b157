#include "lib/Scratch.h"

#include <gtest/gtest.h>

#include <thread>

using _TK::AScratch;

// A thread's next scratch that fits takes the block its last one gave back; a scratch made while another
// is held, or on another thread, gets a block of its own.
TEST(Scratch, AThreadReusesItsLastBlock)
{
    void* first = nullptr;
    {
        AScratch a(300000);
        first = a.Data();
        AScratch nested(1000);
        EXPECT_NE(nested.Data(), first);
    }
    {
        AScratch smaller(200000);
        EXPECT_EQ(smaller.Data(), first);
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
