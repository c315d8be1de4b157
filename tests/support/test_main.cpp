// Entry point of the test programs without widgets: the process set up as the program's own start does.
#include "platform/win32/startup.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    w32::PrepareProcess();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
