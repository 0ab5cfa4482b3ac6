// A few threads that hash files through held folders while the planner waits
// for one folder's files: a checksum run reads every file on both sides, and
// the reads of many files overlap on a disk, a stick or a share. Bounded: at
// most kMaxHelpers threads beside the caller's (one on a two-core machine),
// each with one read buffer, so memory does not grow with the tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "briefcase/common/work_pool.h"
#include "platform/held_directory.h"

namespace kwdll::sync {

struct HashJob {
    const platform::HeldDirectory* folder = nullptr;  // null: skipped
    std::string_view name;
    uint64_t size = 0;  // as listed
    // The results: the hash when the file was read whole; otherwise what
    // the name is (a link is refused by the held read, and hashed by its
    // path afterwards on the caller's thread).
    std::optional<uint64_t> hash;
    platform::HeldEntry::Kind kind = platform::HeldEntry::Kind::kFile;
};

class HashPool {
  public:
    // Runs every job (the calling thread takes part) and returns when all
    // are done. Threads start at the first batch worth sharing, and only
    // where the platform lets held folders be read from several threads.
    void Run(std::vector<HashJob>& jobs);

  private:
    // One job at a time: a file may be large, and a batch of few large files
    // should still spread over the threads. Hashing is bound by the medium:
    // a few reads in flight hide each file's open and close, more only make
    // a stick seek; one helper even on one core.
    WorkPool pool_{{.smallestShared = 4, .chunk = 1, .leastHelpers = 1}};
};

}  // namespace kwdll::sync
