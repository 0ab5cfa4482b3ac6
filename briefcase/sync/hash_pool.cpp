#include "sync/hash_pool.h"

#include <algorithm>
#include <system_error>

#include "briefcase/sync/content_hash.h"

namespace kwdll::sync {

namespace {

// Beside the caller's thread. Hashing is bound by the medium, not the
// processor: a few reads in flight hide each file's open and close; more
// only make a stick seek.
constexpr unsigned kMaxHelpers = 3;
// Smaller batches are not worth waking a thread for.
constexpr size_t kSmallestShared = 4;

// A job without a folder is left for its caller to read by path.
void RunJob(HashJob& job) {
    if (job.folder != nullptr)
        job.hash = HeldContentHash(*job.folder, job.name, job.size, &job.kind);
}

}  // namespace

HashPool::~HashPool() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

// One job at a time: a file may be large, and a batch of few large files
// should still spread over the threads.
void HashPool::Drain(std::unique_lock<std::mutex>& lock) {
    while (batch_ != nullptr && next_ < batch_->size()) {
        std::vector<HashJob>& batch = *batch_;
        const size_t mine = next_++;
        lock.unlock();
        RunJob(batch[mine]);
        lock.lock();
        if (++done_ == batch.size()) finished_.notify_all();
    }
}

void HashPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || (batch_ != nullptr && next_ < batch_->size()); });
        if (stop_) return;
        Drain(lock);
    }
}

void HashPool::Run(std::vector<HashJob>& jobs) {
    if (jobs.size() < kSmallestShared || !platform::HeldDirectory::Concurrent()) {
        for (HashJob& job : jobs) RunJob(job);
        return;
    }
    if (threads_.empty()) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned helpers = std::min(kMaxHelpers, std::max(1u, cores - 1));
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

}  // namespace kwdll::sync
