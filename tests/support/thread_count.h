// Sets the row-band worker count (GLIMMERPRESS_THREADS) for the life of the object and puts the variable
// back as it was afterwards; nullptr unsets it.
#pragma once

#include "lib/Rowbands.h"

#include <cstdlib>
#include <string>

namespace fixture {

class ThreadCount {
public:
    explicit ThreadCount(const char* value)
    {
        if (const char* old = std::getenv(_TK::kRowBandThreadsVariable)) {
            old_ = old;
            had_ = true;
        }
        if (value)
            setenv(_TK::kRowBandThreadsVariable, value, 1);
        else
            unsetenv(_TK::kRowBandThreadsVariable);
    }
    ~ThreadCount()
    {
        if (had_)
            setenv(_TK::kRowBandThreadsVariable, old_.c_str(), 1);
        else
            unsetenv(_TK::kRowBandThreadsVariable);
    }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;

private:
    std::string old_;
    bool had_ = false;
};

} // namespace fixture
