// Names that differ only in case. Resolution (ResolvePath) takes a name in
// another case when the name as written is missing; these tell a caller that
// must not mix two files up which names a folder really holds, on file
// systems that keep case apart and on those that fold it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace platform {

// The last component of a resolved path, as resolution found it.
std::string_view LastName(const ResolvedPath& path);

// The same path with its last component replaced by name, looked up no
// further; lastMissing as the caller knows it.
ResolvedPath WithLastName(const ResolvedPath& path, std::string_view name, bool lastMissing);

// True when the folder lists the last component under exactly that name; a
// name that reaches another entry only because the file system folds case does
// not count.
bool ListedExactly(const ResolvedPath& path);

// Every name the folder lists that equals the last component up to ASCII
// case, byte-wise ascending (empty when the folder cannot be read).
std::vector<std::string> NamesAlikeInCase(const ResolvedPath& path);

}  // namespace platform
