// A few threads that compare the contents of files through held directories
// (platform/held_directory.h) while the status walk waits for one
// directory's comparisons: the opens, reads and closes of many small files
// then overlap. Private to the status walk.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "briefcase/common/work_pool.h"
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
    // Runs every job (the calling thread takes part) and returns when all are
    // done. Threads start at the first batch large enough to share.
    void Run(std::vector<ContentsJob>& jobs);

  private:
    // Comparisons of small files are mostly system calls on one file
    // system: taken four at a time, so that the lock is not taken per file.
    WorkPool pool_{{.smallestShared = 8, .chunk = 4, .leastHelpers = 0}};
};

}  // namespace kwdll
