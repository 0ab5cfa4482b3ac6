/*
 * Runs index-based jobs on a small thread pool. Run publishes a function and a count. The helpers
 * and the caller then claim chunks of shape_.chunk indices under mutex_ and call the function
 * outside the lock. Run returns once done_ reaches the count. Helpers are created on the first
 * shared run, and the destructor sets stop_, wakes them and joins them.
 */
#include "briefcase/common/work_pool.h"

#include <algorithm>
#include <system_error>

namespace kwdll {

WorkPool::~WorkPool() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkPool::Drain(std::unique_lock<std::mutex>& lock) {
    while (run_ != nullptr && next_ < count_) {
        const std::function<void(size_t)>& run = *run_;
        const size_t from = next_;
        // With a chunk of 4 and a count of 10, the claims are 0-4, 4-8 and 8-10.
        const size_t to = std::min(count_, from + shape_.chunk);
        // done_ is compared with the count copied while the lock was held.
        const size_t count = count_;
        next_ = to;
        lock.unlock();
        for (size_t i = from; i < to; ++i) run(i);
        lock.lock();
        done_ += to - from;
        if (done_ == count) finished_.notify_all();
    }
}

void WorkPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || (run_ != nullptr && next_ < count_); });
        if (stop_) return;
        Drain(lock);
    }
}

void WorkPool::Run(size_t count, bool shared, const std::function<void(size_t)>& run) {
    // Work that is not shared, or is smaller than smallestShared, runs inline on the caller's
    // thread.
    if (!shared || count < shape_.smallestShared) {
        for (size_t i = 0; i < count; ++i) run(i);
        return;
    }
    if (threads_.empty()) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        // Helpers number one fewer than the cores, at least leastHelpers and at most kMaxHelpers.
        // With 8 cores and no tighter limit, that is 7.
        const unsigned helpers = std::min(kMaxHelpers, std::max(shape_.leastHelpers, cores - 1));
        // Threads the system will not give leave the work to those it gave,
        // the caller's at least.
        try {
            for (unsigned i = 0; i < helpers; ++i) threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
        }
    }
    std::unique_lock lock(mutex_);
    run_ = &run;
    count_ = count;
    next_ = 0;
    done_ = 0;
    wake_.notify_all();
    Drain(lock);
    // The caller drains chunks itself, then waits for the chunks that helpers still hold.
    finished_.wait(lock, [&] { return done_ == count; });
    // Clearing run_ makes the helpers' wait predicate false, so they sleep until the next Run.
    run_ = nullptr;
}

}  // namespace kwdll
