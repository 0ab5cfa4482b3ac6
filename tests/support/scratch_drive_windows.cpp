// Windows: the drives are the system's; a folder on one is reached as it is.
#include "support/host_files.h"
#include "support/scratch_drive.h"

namespace kwtest {

ScratchDrive::ScratchDrive() : dosRoot_(MakeHostTempDir("kwscratch")), hostRoot_(dosRoot_) {
    cleanup_ = std::shared_ptr<void>(nullptr, [root = hostRoot_](void*) { RemoveHostTree(root); });
}

}  // namespace kwtest
