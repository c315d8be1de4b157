// The one wait of the tests that watch windows, X servers and processes: a condition read again and again
// until it holds or the time is up, and the condition that something read has stopped changing.
#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace testwait {

// Run between two reads of a condition instead of a short sleep: a test program whose windows live in its own
// event loop sets it to run that loop a moment, so that they go on answering while the test waits.
inline std::function<void()>& Meanwhile()
{
    static std::function<void()> meanwhile;
    return meanwhile;
}

} // namespace testwait

// Reads the condition until it holds (true) or the time is up (false). The default time is long enough for
// a busy machine, where the program, the window manager and the X server may each wait seconds for a
// processor; a pass returns at once.
template <class Condition>
bool WaitUntil(Condition condition, int milliseconds = 60000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (testwait::Meanwhile())
            testwait::Meanwhile()();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Whether what a wait reads has stopped changing: Take is given each read and says yes once the same value
// has come kStillReads times in a row; Last is the latest value. For windows that a manager and a program
// may still move after they first stand right, or keys they may still pass on: each read is a round trip to
// the X server, so whatever they did between two reads shows.
constexpr int kStillReads = 8;

template <class Value>
class AStillness {
public:
    explicit AStillness(Value first = {}, int reads = kStillReads) : last_(std::move(first)), reads_(reads) {}
    bool Take(Value now)
    {
        if (now == last_) {
            ++alike_;
        } else {
            last_ = std::move(now);
            alike_ = 1;
        }
        return alike_ >= reads_;
    }
    const Value& Last() const { return last_; }

private:
    Value last_;
    int reads_;
    int alike_ = 0;
};
