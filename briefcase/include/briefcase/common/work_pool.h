// A few threads beside the caller's that run the jobs of one batch while the
// caller waits: the status walk compares, and a checksum run hashes, many
// files of one folder at a time, and their opens, reads and closes overlap.
// Bounded: at most kMaxHelpers threads, started at the first batch worth
// sharing and kept for the pool's life.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kwdll {

struct PoolShape {
    size_t smallestShared = 8;  // smaller batches run on the caller's thread alone
    size_t chunk = 1;           // jobs a thread takes at once
    unsigned leastHelpers = 0;  // threads beside the caller's even on one core
};

class WorkPool {
  public:
    explicit WorkPool(PoolShape shape) : shape_(shape) {}
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Runs run(i) for every i below count (the calling thread takes part) and
    // returns when all are done; on the caller's thread alone unless shared.
    void Run(size_t count, bool shared, const std::function<void(size_t)>& run);

  private:
    static constexpr unsigned kMaxHelpers = 3;

    void Work();
    // Takes and runs jobs of the current batch until none is left.
    void Drain(std::unique_lock<std::mutex>& lock);

    const PoolShape shape_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void(size_t)>* run_ = nullptr;  // the batch in hand, if any
    size_t count_ = 0;
    size_t next_ = 0;
    size_t done_ = 0;
    bool stop_ = false;
};

}  // namespace kwdll
