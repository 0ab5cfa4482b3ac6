// A few threads that compare the contents of files through held directories
// (platform/held_directory.h) while the status walk waits for one
// directory's comparisons: the opens, reads and closes of many small files
// then overlap. Private to the status walk.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/held_directory.h"

namespace kwdll {

struct ContentsJob {
    const platform::HeldDirectory* first = nullptr;
    std::string_view firstName;
    const platform::HeldDirectory* second = nullptr;
    std::string_view secondName;
    uint64_t size = 0;  // what both were listed with
    bool same = false;  // the result
};

class ContentsPool {
  public:
    ContentsPool() = default;
    ~ContentsPool();
    ContentsPool(const ContentsPool&) = delete;
    ContentsPool& operator=(const ContentsPool&) = delete;

    // Runs every job (the calling thread takes part) and returns when all are
    // done. Threads start at the first batch large enough to share.
    void Run(std::vector<ContentsJob>& jobs);

  private:
    void Work();
    // Takes and runs jobs of the current batch until none is left.
    void Drain(std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::vector<ContentsJob>* batch_ = nullptr;
    size_t next_ = 0;
    size_t done_ = 0;
    bool stop_ = false;
};

}  // namespace kwdll
