// How many starts of a program have become its instance, counted in a small named block of shared memory
// that the starts hold while they wait for the instance. A start that waits sees from a change that the
// instance it waited for has ended and another start, waiting beside it, has taken its place. Nobody
// holds the block for a whole run, so that a killed instance leaves nothing behind.
#pragma once

#include "lib/Mstring.h"
#include "lib/SharedMem.h"

#include <cstdint>

namespace _TK {

class AInstanceCount {
public:
    // Opens the count of that name, or makes it at 0. Never throws: without a usable block the count
    // stays 0 and counts nothing.
    explicit AInstanceCount(const AMString& name);

    uint32_t Read();
    // Called by the start that has just become the instance.
    void Raise();

private:
    ASharedMem<unsigned char> block_;
    uint32_t* count_ = nullptr;
};

} // namespace _TK
