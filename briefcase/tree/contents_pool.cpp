#include "contents_pool.h"

#include <algorithm>
#include <system_error>

namespace kwdll {

namespace {

// Threads beside the caller's; more gain little, as the comparisons of small
// files are mostly system calls on one file system.
constexpr unsigned kMaxHelpers = 3;
// Smaller batches are not worth waking a thread for.
constexpr size_t kSmallestShared = 8;
// Jobs a thread takes at once, so that the lock is not taken per file.
constexpr size_t kChunk = 4;

void RunJob(ContentsJob& job) {
    job.same = job.first->SameContents(job.firstName, *job.second, job.secondName, job.size);
}

}  // namespace

ContentsPool::~ContentsPool() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void ContentsPool::Drain(std::unique_lock<std::mutex>& lock) {
    while (batch_ != nullptr && next_ < batch_->size()) {
        std::vector<ContentsJob>& batch = *batch_;
        const size_t from = next_;
        const size_t to = std::min(batch.size(), from + kChunk);
        next_ = to;
        lock.unlock();
        for (size_t i = from; i < to; ++i) RunJob(batch[i]);
        lock.lock();
        done_ += to - from;
        if (done_ == batch.size()) finished_.notify_all();
    }
}

void ContentsPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || (batch_ != nullptr && next_ < batch_->size()); });
        if (stop_) return;
        Drain(lock);
    }
}

void ContentsPool::Run(std::vector<ContentsJob>& jobs) {
    if (jobs.size() < kSmallestShared || !platform::HeldDirectory::Concurrent()) {
        for (ContentsJob& job : jobs) RunJob(job);
        return;
    }
    if (threads_.empty()) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned helpers = std::min(kMaxHelpers, cores - 1);
        // Threads the system will not give leave the work to those it gave,
        // the caller's at least.
        try {
            for (unsigned i = 0; i < helpers; ++i) threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
        }
    }
    std::unique_lock lock(mutex_);
    batch_ = &jobs;
    next_ = 0;
    done_ = 0;
    wake_.notify_all();
    Drain(lock);
    finished_.wait(lock, [&] { return done_ == jobs.size(); });
    batch_ = nullptr;
}

}  // namespace kwdll
