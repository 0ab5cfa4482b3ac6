#include "briefcase_root_drive.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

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

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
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
    if (dosPath.size() <= dosRoot.size() + 1) return false;
    for (size_t index = 0; index < dosRoot.size(); ++index) {
        const char a = dosPath[index] == '/' ? '\\' : Upper(dosPath[index]);
        const char b = dosRoot[index] == '/' ? '\\' : Upper(dosRoot[index]);
        if (a != b) return false;
    }
    const char next = dosPath[dosRoot.size()];
    return next == '\\' || next == '/';
}

}  // namespace briefcase_cli
