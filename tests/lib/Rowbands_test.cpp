#include "lib/Rowbands.h"
#include "support/child_process.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace _TK;

using fixture::ThreadCount;

TEST(Rowbands, ThreadCountFromTheVariableElseTheProcessors)
{
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::pair<const char*, int> cases[] = {
        {nullptr, processors}, {"3", 3}, {"1", 1}, {"0", processors}, {"-2", processors}, {"x", processors},
        {"4x", processors},
    };
    for (const auto& [value, expected] : cases) {
        const ThreadCount count(value);
        EXPECT_EQ(RowBandThreads(), expected) << (value ? value : "(unset)");
    }
}

// Every row is covered exactly once by bands at least minRows tall, on several threads.
TEST(Rowbands, BandsCoverEveryRowOnce)
{
    for (const char* threads : {"1", "2", "3", "8"}) {
        const ThreadCount count(threads);
        for (const int height : {1, 2, 7, 1601}) {
            for (const int minRows : {1, 16}) {
                std::vector<std::atomic<int>> hits(static_cast<std::size_t>(height));
                std::mutex mutex;
                std::set<std::thread::id> ids;
                std::atomic<bool> tooShort{false};
                EXPECT_TRUE(RunRowBands(height, minRows, [&](int y0, int y1) {
                    if (y1 - y0 < minRows && y1 - y0 < height)
                        tooShort = true;
                    for (int y = y0; y < y1; ++y)
                        ++hits[static_cast<std::size_t>(y)];
                    const std::lock_guard<std::mutex> lock(mutex);
                    ids.insert(std::this_thread::get_id());
                    return true;
                }));
                EXPECT_FALSE(tooShort);
                for (int y = 0; y < height; ++y)
                    ASSERT_EQ(hits[static_cast<std::size_t>(y)], 1) << threads << " threads, row " << y;
                EXPECT_LE(static_cast<int>(ids.size()), std::atoi(threads));
            }
        }
    }
}

TEST(Rowbands, FailingBandStopsTheOthers)
{
    const ThreadCount count("4");
    std::atomic<int> ran{0};
    std::atomic<bool> sawStop{false};
    EXPECT_FALSE(RunRowBands(1600, 1, [&](int y0, int) {
        ran.fetch_add(1);
        ran.notify_all();
        if (y0 == 0) {
            // Fails once another band is under way, however late its thread comes.
            for (int seen = ran.load(); seen < 2; seen = ran.load())
                ran.wait(seen);
            return false;
        }
        // A long band runs until it sees the failure (a stop never seen holds the test up until its
        // time-out).
        while (!RowBandsStopped())
            std::this_thread::yield();
        sawStop = true;
        return true;
    }));
    EXPECT_LT(ran.load(), 16); // bands not yet begun were dropped
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(RowBandsStopped()); // outside a band
    // The pool serves the next call normally.
    EXPECT_TRUE(RunRowBands(100, 1, [](int, int) { return true; }));
}

TEST(Rowbands, ExceptionIsRethrownAfterEveryBandEnded)
{
    const ThreadCount count("4");
    std::atomic<int> running{0};
    std::atomic<int> runningAtEnd{-1};
    try {
        RunRowBands(64, 1, [&](int y0, int) {
            ++running;
            if (y0 == 0) {
                --running;
                throw std::runtime_error("band 0");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --running;
            return true;
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        runningAtEnd = running.load();
        EXPECT_STREQ(error.what(), "band 0");
    }
    EXPECT_EQ(runningAtEnd, 0);
}

TEST(Rowbands, NestedAndConcurrentCallsRunCompletely)
{
    const ThreadCount count("4");
    std::atomic<long> rows{0};
    auto nested = [&](int y0, int y1) {
        // A call inside a band runs inline, as one band.
        return RunRowBands(y1 - y0, 1, [&](int a, int b) {
            rows += b - a;
            return true;
        });
    };
    EXPECT_TRUE(RunRowBands(400, 1, nested));
    EXPECT_EQ(rows, 400);

    rows = 0;
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i)
        callers.emplace_back([&] {
            for (int k = 0; k < 20; ++k)
                RunRowBands(100, 1, nested);
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(rows, 3 * 20 * 100);
}

// Under a memory limit with no room for a thread's stack the pool makes no thread: every band runs on the
// caller, each row once, and the call succeeds.
TEST(Rowbands, BandsRunOnTheCallerWhenNoThreadCanBeMade)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
    const ThreadCount count("4");
    const int height = 997;
    const int result = RunInChild([&] {
        std::vector<std::thread::id> ranOn(static_cast<std::size_t>(height));
        const std::function<bool(int, int)> mark = [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                ranOn[static_cast<std::size_t>(y)] = std::this_thread::get_id();
            return true;
        };
        // Less room than one thread stack.
        if (!LimitAddressSpace(std::size_t(1) << 20))
            return 2;
        if (!RunRowBands(height, 1, mark))
            return 3;
        for (const std::thread::id& id : ranOn)
            if (id != std::this_thread::get_id())
                return 4;
        return 0;
    }, 60000);
    EXPECT_EQ(result, 0) << "1: failed, 2: no limit, 3: refused, 4: a row not run on the caller, -1: killed";
}
