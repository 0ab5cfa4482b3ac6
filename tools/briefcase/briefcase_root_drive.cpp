#include "briefcase_root_drive.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "briefcase/briefcase_handle.h"
#include "cli_support.h"
#include "platform/drives.h"

namespace briefcase_cli {

namespace {

namespace fs = std::filesystem;

bool SameDirectory(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

}  // namespace

std::optional<std::string> BriefcaseRootOnDrive(std::string_view argument) {
    if (!IsNativePath(argument)) return DosPathArgument(argument);

    std::string expanded(argument);
    if (expanded.starts_with('~')) {
        const char* home = std::getenv("HOME");
        expanded = std::string(home ? home : "") + expanded.substr(1);
    }
    std::error_code error;
    fs::path host = fs::absolute(expanded, error).lexically_normal();
    if (!host.has_filename()) host = host.parent_path();  // a trailing '/'
    const std::string name = host.filename().string();
    const std::string parent = host.parent_path().string();
    if (name.empty() || name == "." || name == ".." || parent.empty()) {
        std::fprintf(stderr, "briefcase: %s: a briefcase root is a folder inside another folder\n",
                     std::string(argument).c_str());
        return std::nullopt;
    }
    if (!fs::is_directory(parent, error)) {
        std::fprintf(stderr, "briefcase: %s: the folder %s does not exist\n",
                     std::string(argument).c_str(), parent.c_str());
        return std::nullopt;
    }

    platform::DriveTable table = platform::GetDriveTable();
    int drive = -1;
    for (int index = 0; index < platform::kDriveCount && drive < 0; ++index) {
        if (!table.roots[index].empty() && SameDirectory(table.roots[index], parent)) drive = index;
    }
    if (drive < 0) {
        for (int index = 0; index < platform::kDriveCount && drive < 0; ++index) {
            if (table.roots[index].empty()) drive = index;
        }
        if (drive < 0) {
            std::fprintf(stderr,
                         "briefcase: every drive letter is in use; map %s with --drive X=DIR\n",
                         parent.c_str());
            return std::nullopt;
        }
        table.roots[drive] = parent;
        platform::SetDriveTable(table);
    }
    return std::string(1, static_cast<char>('A' + drive)) + ":\\" + name;
}

bool LiesBelowRoot(std::string_view dosPath, std::string_view dosRoot) {
    // Both resolved as the library opens them: "..", a drive's current
    // directory and links inside the drive cannot pass for a place below it.
    std::string root(dosRoot);
    const kwdll::Briefcase handle(root.data());
    return handle.Contains(dosPath);
}

}  // namespace briefcase_cli
