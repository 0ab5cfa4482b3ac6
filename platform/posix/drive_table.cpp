// The drive table: installing the table the host gives, and the start rule for
// the current drive and directories.
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "beneath.h"
#include "drive_root.h"
#include "drive_state.h"
#include "drive_table_text.h"
#include "name_index.h"
#include "platform/dos_text.h"
#include "platform/drives.h"

namespace platform {

namespace detail {

namespace {

// Resolves links and dot components through realpath; when that fails (a missing folder, say), the
// path comes back as given, so the root still compares by its own spelling.
std::string RealPathOr(const std::string& path) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr) return path;
    return buffer;
}

// Set before the source is asked, so State() asks the source at most once, even when the source
// yields no table.
bool g_loaded = false;
DriveTableSource g_source = nullptr;
DriveState g_state;

// Held roots and name indexes belong to the table being replaced, so they are dropped before it is
// swapped. Each current directory is emptied, which leaves every drive at its root.
void Install(DriveState& state, const DriveTable& table) {
    CloseDriveRoots(state);
    DropNameIndexes();
    state.table = table;
    for (int d = 0; d < kDriveCount; ++d) {
        const std::string& root = table.roots[static_cast<size_t>(d)];
        // Each root is kept both as given and resolved, so a working directory reached either
        // through a link or by its real path still matches.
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
                // The longest held prefix wins. Because the comparison is strict, a tie keeps the
                // lower drive: roots /a and /a/b with cwd /a/b/c pick the drive of /a/b.
                if (length > bestLength || (length > 0 && best < 0)) {
                    best = d;
                    bestLength = length;
                    // bestRest views the cwd buffer; it is used only before Install returns, while
                    // the buffer lives.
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
    // 2 is C:, the rule's second choice. If no drive is mapped at all, current stays 2.
    state.current = 2;
    if (Mapped(state, 2)) return;
    for (int d = 0; d < kDriveCount; ++d) {
        if (Mapped(state, d)) {
            state.current = d;
            return;
        }
    }
}

}  // namespace

DriveState& State() {
    if (!g_loaded) {
        g_loaded = true;
        // With no source, or a source that returns nullopt, an empty table is installed and no
        // drive is mapped.
        std::optional<DriveTable> table = g_source != nullptr ? g_source() : std::nullopt;
        Install(g_state, table.value_or(DriveTable{}));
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
            // This is the same deepest-match rule as in Install, applied to the given host path
            // instead of the working directory.
            if (length > 0 && (best < 0 || length > bestLength)) {
                best = d;
                bestLength = length;
                bestRest = hostPath.substr(length);
            }
        }
    }
    if (best < 0) return std::nullopt;
    return DriveDosPath(best, DosTailOfHostRest(bestRest));
}

}  // namespace detail

void SetDriveTableSource(DriveTableSource source) noexcept {
    detail::g_source = source;
}

void SetDriveTable(const DriveTable& table) {
    // Loading first consumes the source now, so the source can never later overwrite the table
    // installed here.
    detail::State();  // an installed table replaces the source's, never the reverse
    detail::Install(detail::g_state, table);
}

const DriveTable& GetDriveTable() {
    return detail::State().table;
}

DriveHandleHold::DriveHandleHold() noexcept {
    ++detail::g_state.holds;
}

DriveHandleHold::~DriveHandleHold() {
    // The last hold to end releases the handles that held calls kept open.
    if (--detail::g_state.holds == 0) ReleaseDriveHandles();
}

void ReleaseDriveHandles() noexcept {
    // While any DriveHandleHold lives, roots and indexes stay open.
    if (detail::g_state.holds > 0) return;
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
    // An unmapped or out-of-range drive is refused, and the current drive is unchanged.
    if (!detail::Mapped(state, drive)) return false;
    state.current = drive;
    return true;
}

std::optional<std::string> GetCurrentDirectory(int drive) {
    const detail::DriveState& state = detail::State();
    if (!detail::Mapped(state, drive)) return std::nullopt;
    // Stored directories are tails without a drive; DriveDosPath puts the drive in front.
    return detail::DriveDosPath(drive, state.currentDirs[static_cast<size_t>(drive)]);
}

}  // namespace platform
