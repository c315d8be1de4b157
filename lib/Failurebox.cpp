#include "lib/Failurebox.h"

#include <sys/mman.h>

#include <cstddef>

namespace {

// Address space kept aside for failure boxes. Under a memory limit the failure that refused a command can
// leave too little to build the box; this room is given up while the box is up and taken again after.
class ABoxReserve {
public:
    static constexpr std::size_t kBytes = std::size_t(16) << 20;

    ABoxReserve() { Take(); }
    ~ABoxReserve() { Release(); }
    ABoxReserve(const ABoxReserve&) = delete;
    ABoxReserve& operator=(const ABoxReserve&) = delete;

    // Fails quietly when there is no room: the next try comes later (TakeBackFailureBoxRoom).
    void Take() noexcept
    {
        if (room_)
            return;
        void* room = ::mmap(nullptr, kBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        room_ = room == MAP_FAILED ? nullptr : room;
    }
    void Release() noexcept
    {
        if (room_)
            ::munmap(room_, kBytes);
        room_ = nullptr;
    }

private:
    void* room_ = nullptr;
};

// Made at start, while there is room.
ABoxReserve boxReserve;
// Failure boxes up now (one inside another's event loop counts too).
int boxesUp = 0;

} // namespace

int ShowFailureBoxWith(int (*show)(const void* context), const void* context) noexcept
{
    if (boxesUp++ == 0)
        boxReserve.Release();
    int answer = 0;
    try {
        answer = show(context);
    } catch (...) {
        // No box can be shown; the failure it reports has been dealt with by its caller all the same.
    }
    if (--boxesUp == 0)
        boxReserve.Take();
    return answer;
}

void TakeBackFailureBoxRoom() noexcept
{
    if (boxesUp == 0)
        boxReserve.Take();
}
