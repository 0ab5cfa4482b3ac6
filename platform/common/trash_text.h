// Internal: the text of the freedesktop.org trash, shared by every system
// part that keeps one: the name a trashed file takes, its .trashinfo.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace platform::detail {

inline constexpr std::string_view kTrashInfoSuffix = ".trashinfo";

// The name a file called name takes in the trash at the given attempt: the
// name itself at 1, then "stem.2.ext", "stem.3.ext"... (the extension kept,
// so the trashed file still opens with its program). Shortened, at a whole
// UTF-8 character, so that the name with kTrashInfoSuffix fits in 255 bytes.
std::string TrashEntryName(std::string_view name, unsigned attempt);

// path below topDir ("/" included), without a leading '/': the Path= of a
// trash at the top of a volume. path must lie below topDir.
std::string PathBelow(std::string_view topDir, std::string_view path);

// Path= as the key takes it: every byte but unreserved characters and '/'
// percent-encoded ("%20" for a space, "%25" for '%', each byte of UTF-8).
std::string TrashPathValue(std::string_view path);

// "YYYY-MM-DDThh:mm:ss" of a broken-down local time.
std::string TrashDateText(const std::tm& local);

// The whole .trashinfo: "[Trash Info]", Path= and DeletionDate=, each line
// ended by '\n'.
std::string TrashInfoText(std::string_view path, const std::tm& local);

}  // namespace platform::detail
