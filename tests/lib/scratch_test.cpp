#include "lib/Scratch.h"

#include <gtest/gtest.h>

#include <new>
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
    // Both blocks are kept by this thread now, and another thread's scratch, which either would fit,
    // gets neither.
    std::thread([first, second] {
        AScratch other(1000);
        EXPECT_NE(other.Data(), first);
        EXPECT_NE(other.Data(), second);
    }).join();
    {
        AScratch smaller(200000);
        EXPECT_EQ(smaller.Data(), second);
        AScratch next(260000);
        EXPECT_EQ(next.Data(), first);
    }
    void* larger = nullptr;
    {
        AScratch scratch(400000); // the kept blocks are too small: a new one
        larger = scratch.Data();
        EXPECT_NE(larger, first);
        EXPECT_NE(larger, second);
        static_cast<char*>(larger)[399999] = 1;
    }
    {
        // ... kept after it. A block given back to the allocator would rather come back here, to an
        // allocation of the same size and alignment.
        void* const probe = ::operator new(400000, std::align_val_t{64});
        AScratch again(400000);
        EXPECT_EQ(again.Data(), larger);
        EXPECT_NE(probe, larger);
        ::operator delete(probe, std::align_val_t{64});
    }
}
