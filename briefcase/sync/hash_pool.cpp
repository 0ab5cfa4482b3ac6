#include "sync/hash_pool.h"

#include "briefcase/sync/content_hash.h"

namespace kwdll::sync {

// A job without a folder is left for its caller to read by path.
void HashPool::Run(std::vector<HashJob>& jobs) {
    pool_.Run(jobs.size(), platform::HeldDirectory::Concurrent(), [&jobs](size_t i) {
        HashJob& job = jobs[i];
        if (job.folder != nullptr)
            job.hash = HeldContentHash(*job.folder, job.name, job.size, &job.kind);
    });
}

}  // namespace kwdll::sync
