// POSIX: DOS drives exist only as the drive table maps them.
#include "support/scratch_drive.h"
#include "support/temp_drives.h"

namespace kwtest {

ScratchDrive::ScratchDrive() {
    auto drives = std::make_shared<TempDrives>(std::initializer_list<char>{'C'});
    dosRoot_ = "C:";
    hostRoot_ = drives->Host('C');
    cleanup_ = std::move(drives);  // puts the drive table back, removes the folder
}

}  // namespace kwtest
