// KWDLL_DRIVES, read for platform by the library and its hosts.
#include "briefcase/drives/drive_variable.h"

#include <cstdlib>

namespace kwdll {

namespace {

std::optional<platform::DriveTable> SourceFromEnvironment() {
    return DriveTableFromEnvironment();
}

}  // namespace

std::optional<platform::DriveTable> DriveTableFromEnvironment(std::string* error) {
    const char* value = std::getenv("KWDLL_DRIVES");
    return platform::ParseDriveTable(value != nullptr ? value : "", error);
}

void UseDriveVariable() noexcept {
    platform::SetDriveTableSource(&SourceFromEnvironment);
}

}  // namespace kwdll
