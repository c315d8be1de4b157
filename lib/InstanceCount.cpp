#include "lib/InstanceCount.h"

#include <atomic>

namespace _TK {

AInstanceCount::AInstanceCount(const AMString& name) : block_(name.CStr())
{
    try {
        if (!block_.Open())
            block_.Create(sizeof(uint32_t));
        block_.Map();
        // Made by another party, the block may be smaller than a count.
        if (block_.DataCapacity() >= sizeof(uint32_t))
            count_ = reinterpret_cast<uint32_t*>(block_.Data());
        else
            block_.Close();
    } catch (...) {
        block_.Close();
    }
}

uint32_t AInstanceCount::Read()
{
    return count_ ? std::atomic_ref<uint32_t>(*count_).load() : 0;
}

void AInstanceCount::Raise()
{
    if (count_)
        std::atomic_ref<uint32_t>(*count_).fetch_add(1);
}

} // namespace _TK
