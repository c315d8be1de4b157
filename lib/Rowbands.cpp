#include "lib/Rowbands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace _TK {

namespace {

// More bands than threads, so that a thread slowed by other work on the machine holds up only a small
// band; each band of a row-window operation reads its window's extra rows once more, a small cost.
constexpr int kBandsPerThread = 4;

// One call of RunRowBands: lives on the caller's stack until every thread has left it.
struct ABandJob {
    const std::function<bool(int, int)>* fn = nullptr;
    int height = 0;
    int bands = 0;
    int helpers = 0; // pool threads allowed to take part
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex errorMutex;
    std::exception_ptr error;

    int BandStart(int band) const
    {
        return static_cast<int>(static_cast<int64_t>(height) * band / bands);
    }

    // Takes bands until none is left or a band failed.
    void Work()
    {
        for (int band = next.fetch_add(1); band < bands; band = next.fetch_add(1)) {
            if (stop.load(std::memory_order_relaxed))
                return;
            try {
                if (!(*fn)(BandStart(band), BandStart(band + 1)))
                    stop.store(true);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(errorMutex);
                if (!error)
                    error = std::current_exception();
                stop.store(true);
            }
        }
    }
};

// The job whose band this thread runs (null outside a band); a call made inside a band runs inline.
thread_local ABandJob* tCurrentJob = nullptr;

class ARowBandPool {
public:
    ~ARowBandPool()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    // Runs the job with up to job.helpers pool threads beside the caller. One job at a time: the
    // caller of a second, concurrent job gets false and runs it alone.
    bool Run(ABandJob& job)
    {
        std::unique_lock<std::mutex> running(runMutex_, std::try_to_lock);
        if (!running.owns_lock())
            return false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            MakeThreads(job.helpers);
            // A thread the system could not make leaves its bands to the threads there are, the caller
            // at least.
            job.helpers = std::min(job.helpers, static_cast<int>(threads_.size()));
            job_ = &job;
            joined_ = 0;
            ++generation_;
        }
        wake_.notify_all();
        RunBands(job);
        std::unique_lock<std::mutex> lock(mutex_);
        // Bands still running on pool threads end before the job leaves the caller's stack.
        done_.wait(lock, [this] { return inside_ == 0; });
        job_ = nullptr;
        return true;
    }

    static void RunBands(ABandJob& job)
    {
        tCurrentJob = &job;
        job.Work();
        tCurrentJob = nullptr;
    }

private:
    // Up to count threads; fewer where the system refuses one (no address space left for its stack under
    // a memory limit, or no thread left to the user).
    void MakeThreads(int count)
    {
        try {
            while (static_cast<int>(threads_.size()) < count)
                threads_.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }

    void Serve()
    {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
            if (quit_)
                return;
            seen = generation_;
            ABandJob* job = job_;
            if (job == nullptr || joined_ >= job->helpers)
                continue;
            ++joined_;
            ++inside_;
            lock.unlock();
            RunBands(*job);
            lock.lock();
            if (--inside_ == 0)
                done_.notify_all();
        }
    }

    std::mutex runMutex_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    ABandJob* job_ = nullptr;
    uint64_t generation_ = 0;
    int joined_ = 0;
    int inside_ = 0;
    bool quit_ = false;
};

ARowBandPool& Pool()
{
    static ARowBandPool pool;
    return pool;
}

} // namespace

int RowBandThreads()
{
    if (const char* text = std::getenv(kRowBandThreadsVariable)) {
        char* end = nullptr;
        const long count = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && count >= 1)
            return static_cast<int>(std::min<long>(count, 1024));
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool RunRowBands(int height, int minRows, const std::function<bool(int y0, int y1)>& fn)
{
    if (height <= 0)
        return true;
    const int threads = tCurrentJob != nullptr ? 1 : RowBandThreads();
    const int tallest = std::max(1, height / std::max(1, minRows));
    const int bands = std::min(tallest, threads * kBandsPerThread);
    if (threads == 1 || bands == 1)
        return fn(0, height);
    ABandJob job;
    job.fn = &fn;
    job.height = height;
    job.bands = bands;
    job.helpers = std::min(threads, bands) - 1;
    if (!Pool().Run(job))
        ARowBandPool::RunBands(job); // another caller holds the pool: this one works its bands alone
    if (job.error)
        std::rethrow_exception(job.error);
    return !job.stop.load();
}

bool RowBandsStopped()
{
    return tCurrentJob != nullptr && tCurrentJob->stop.load(std::memory_order_relaxed);
}

} // namespace _TK
