// The running program's own executable.
#pragma once

#include <string>

namespace platform {

// The full path of the running program's executable file, with symbolic links
// resolved (the file a medium really holds, not a link to it). Empty when the
// system cannot tell.
std::string SelfExecutablePath();

}  // namespace platform
