#include "tree_arguments.h"

#include <cstdio>

#include "briefcase/path_text.h"
#include "briefcase_root_drive.h"
#include "cli_support.h"
#include "platform/drives.h"

namespace briefcase_cli {

std::optional<std::string> TreeDirectoryArgument(std::string_view argument) {
    const std::optional<std::string> dos = DosPathArgument(argument);
    if (!dos) return std::nullopt;
    const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(*dos);
    if (!resolved) {
        std::fprintf(stderr, "briefcase: %s: not a usable path\n", dos->c_str());
        return std::nullopt;
    }
    std::string path = resolved->dos;
    if (path.size() == 3 && path.ends_with('\\')) path.pop_back();  // "C:\" is given as "C:"
    if (path.size() > kwdll::kMaxPathLength) {
        std::fprintf(stderr, "briefcase: %s: longer than %zu characters\n", path.c_str(),
                     kwdll::kMaxPathLength);
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> BriefcaseRootArgument(std::string_view argument) {
    // A host folder first gets a drive letter for its parent, as for add.
    const std::optional<std::string> onDrive = BriefcaseRootOnDrive(argument);
    if (!onDrive) return std::nullopt;
    std::optional<std::string> root = TreeDirectoryArgument(*onDrive);
    if (!root) return std::nullopt;
    // Checked again as resolved: a link inside the drive may lead deeper.
    if (!RootTakesCopies(*root)) return std::nullopt;
    return root;
}

}  // namespace briefcase_cli
