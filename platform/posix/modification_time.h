// Internal: setting a file's modification time so that it stays set.
#pragma once

#include <ctime>

namespace platform::detail {

// Sets the modification time and leaves the access time as it is. Some file
// systems (fusefat, for one) answer a change of the modification time alone
// with success and keep the old time; when the file then reports another
// time, it is set once more together with the access time it already has.
// 0 or an errno.
int SetModificationTime(int fd, std::time_t when) noexcept;
int SetModificationTimeAt(const char* hostPath, std::time_t when) noexcept;
// The same for a name in the folder open as dirFd (links not followed).
int SetModificationTimeAt(int dirFd, const char* name, std::time_t when) noexcept;

}  // namespace platform::detail
