// The drive table: parsing KWDLL_DRIVES, installing a table, and the start rule
// for the current drive and directories.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "beneath.h"
#include "drive_state.h"
#include "name_index.h"
#include "platform/dos_text.h"
#include "platform/drives.h"

namespace platform {

namespace detail {

namespace {

// Removes repeated and trailing '/' ("/srv//data/" -> "/srv/data").
std::string NormaliseRoot(std::string_view dir) {
    std::string out;
    out.reserve(dir.size());
    for (char c : dir) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string RealPathOr(const std::string& path) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr) return path;
    return buffer;
}

// Length of root when it holds path (equal or followed by '/'), else 0.
size_t RootHolds(std::string_view root, std::string_view path) {
    if (root.empty()) return 0;
    if (root == "/") return 1;
    if (path.substr(0, root.size()) != root) return 0;
    if (path.size() != root.size() && path[root.size()] != '/') return 0;
    return root.size();
}

std::string DosTailOfHostRest(std::string_view rest) {
    std::string tail;
    for (char c : rest) {
        if (c == '/') {
            if (!tail.empty() && tail.back() != '\\') tail += '\\';
        } else {
            tail += c;
        }
    }
    if (!tail.empty() && tail.back() == '\\') tail.pop_back();
    return tail;
}

bool g_loaded = false;
DriveState g_state;

void Install(DriveState& state, const DriveTable& table) {
    CloseDriveRoots(state);
    DropNameIndexes();
    state.table = table;
    for (int d = 0; d < kDriveCount; ++d) {
        const std::string& root = table.roots[static_cast<size_t>(d)];
        state.realRoots[static_cast<size_t>(d)] = root.empty() ? std::string() : RealPathOr(root);
        state.currentDirs[static_cast<size_t>(d)].clear();
    }
    // Start rule: the drive whose directory holds the working directory
    // (deepest match), else C:, else the lowest mapped letter.
    char cwd[PATH_MAX];
    int best = -1;
    size_t bestLength = 0;
    std::string_view bestRest;
    if (::getcwd(cwd, sizeof cwd) != nullptr) {
        const std::string_view here(cwd);
        for (int d = 0; d < kDriveCount; ++d) {
            for (const std::string* root : {&state.table.roots[static_cast<size_t>(d)],
                                            &state.realRoots[static_cast<size_t>(d)]}) {
                const size_t length = RootHolds(*root, here);
                if (length > bestLength || (length > 0 && best < 0)) {
                    best = d;
                    bestLength = length;
                    bestRest = here.substr(length);
                }
            }
        }
    }
    if (best >= 0) {
        state.current = best;
        state.currentDirs[static_cast<size_t>(best)] = DosTailOfHostRest(bestRest);
        return;
    }
    state.current = 2;
    if (Mapped(state, 2)) return;
    for (int d = 0; d < kDriveCount; ++d) {
        if (Mapped(state, d)) {
            state.current = d;
            return;
        }
    }
}

std::optional<DriveTable> TableFromEnvironment(std::string* error) {
    const char* value = std::getenv("KWDLL_DRIVES");
    return ParseDriveTable(value != nullptr ? value : "", error);
}

}  // namespace

DriveState& State() {
    if (!g_loaded) {
        g_loaded = true;
        Install(g_state, TableFromEnvironment(nullptr).value_or(DriveTable{}));
    }
    return g_state;
}

bool Mapped(const DriveState& state, int drive) noexcept {
    return drive >= 0 && drive < kDriveCount &&
           !state.table.roots[static_cast<size_t>(drive)].empty();
}

// Shared with path resolution: which drive holds a host path, and where.
std::optional<std::string> DosPathOfAbsoluteHostPath(std::string_view hostPath) {
    const DriveState& state = State();
    int best = -1;
    size_t bestLength = 0;
    std::string_view bestRest;
    for (int d = 0; d < kDriveCount; ++d) {
        for (const std::string* root : {&state.table.roots[static_cast<size_t>(d)],
                                        &state.realRoots[static_cast<size_t>(d)]}) {
            const size_t length = RootHolds(*root, hostPath);
            if (length > 0 && (best < 0 || length > bestLength)) {
                best = d;
                bestLength = length;
                bestRest = hostPath.substr(length);
            }
        }
    }
    if (best < 0) return std::nullopt;
    std::string dos{static_cast<char>('A' + best), ':', '\\'};
    dos += DosTailOfHostRest(bestRest);
    return dos;
}

}  // namespace detail

namespace {

// Parses every entry; each bad one is described in problems (when given) and
// left out, so that all of them can be named at once.
DriveTable ParseEntries(std::string_view mapping, std::vector<std::string>* problems) {
    auto trim = [](std::string_view text) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
        return text;
    };
    auto report = [problems](std::string why) {
        if (problems != nullptr) problems->push_back(std::move(why));
    };
    DriveTable table;
    if (trim(mapping).empty()) {
        // assign(1, '/'), not = "/": GCC 12 at -O3 reports a false -Wrestrict.
        table.roots[2].assign(1, '/');
        return table;
    }
    while (!mapping.empty()) {
        const size_t semicolon = mapping.find(';');
        const std::string_view entry = trim(mapping.substr(0, semicolon));
        mapping = semicolon == std::string_view::npos ? std::string_view()
                                                      : mapping.substr(semicolon + 1);
        if (entry.empty()) continue;
        const std::string shown(entry);
        if (entry.size() < 3 || entry[1] != '=') {
            report("entry '" + shown + "' is not of the form X=/directory");
            continue;
        }
        const char letter = entry[0];
        const int drive = DriveIndex(letter);
        if (drive < 0) {
            report("entry '" + shown + "' does not start with a drive letter");
            continue;
        }
        const std::string_view dir = entry.substr(2);
        if (dir.front() != '/') {
            report("entry '" + shown + "' does not name an absolute directory");
            continue;
        }
        if (dir.find('\0') != std::string_view::npos) {
            report("entry '" + shown + "' holds a NUL character");
            continue;
        }
        std::string& root = table.roots[static_cast<size_t>(drive)];
        if (!root.empty()) {
            const char upper = static_cast<char>('A' + drive);
            report("entry '" + shown + "': drive " + std::string(1, upper) + ": is mapped twice");
            continue;
        }
        root = detail::NormaliseRoot(dir);
    }
    return table;
}

}  // namespace

std::optional<DriveTable> ParseDriveTable(std::string_view mapping, std::string* error) {
    std::vector<std::string> problems;
    DriveTable table = ParseEntries(mapping, &problems);
    if (problems.empty()) return table;
    if (error != nullptr) *error = std::move(problems.front());
    return std::nullopt;
}

std::vector<std::string> DriveTableProblems(std::string_view mapping) {
    std::vector<std::string> problems;
    ParseEntries(mapping, &problems);
    return problems;
}

void SetDriveTable(const DriveTable& table) {
    detail::State();  // an explicit table replaces the environment's, never the reverse
    detail::Install(detail::g_state, table);
}

const DriveTable& GetDriveTable() {
    return detail::State().table;
}

bool ReloadDriveTableFromEnvironment(std::string* error) {
    auto table = detail::TableFromEnvironment(error);
    if (!table) return false;
    SetDriveTable(*table);
    return true;
}

void ReleaseDriveHandles() noexcept {
    detail::CloseDriveRoots(detail::g_state);
    detail::DropNameIndexes();
}

bool IsDriveMapped(int drive) noexcept {
    return detail::Mapped(detail::State(), drive);
}

int GetCurrentDrive() {
    return detail::State().current;
}

bool SelectDrive(int drive) {
    detail::DriveState& state = detail::State();
    if (!detail::Mapped(state, drive)) return false;
    state.current = drive;
    return true;
}

std::optional<std::string> GetCurrentDirectory(int drive) {
    const detail::DriveState& state = detail::State();
    if (!detail::Mapped(state, drive)) return std::nullopt;
    std::string dos{static_cast<char>('A' + drive), ':', '\\'};
    dos += state.currentDirs[static_cast<size_t>(drive)];
    return dos;
}

}  // namespace platform
