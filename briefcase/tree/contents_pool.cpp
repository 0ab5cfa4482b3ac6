/*
 * Each job index goes to the pool; a worker compares both named files and stores the answer.
 */
#include "contents_pool.h"

namespace kwdll {

void ContentsPool::Run(std::vector<ContentsJob>& jobs) {
    pool_.Run(jobs.size(), platform::HeldDirectory::Concurrent(), [&jobs](size_t i) {
        ContentsJob& job = jobs[i];
        job.same = job.first->SameContents(job.firstName, *job.second, job.secondName, job.size);
    });
}

}  // namespace kwdll
