// The drive table's text: parsing a mapping and the host-path text rules
// that match drive roots, with no file system asked.
#include <string>
#include <vector>

#include "drive_table_text.h"
#include "platform/dos_text.h"
#include "platform/drives.h"

namespace platform {

namespace detail {

// Collapses runs of '/' and drops trailing ones while keeping a lone root: "//srv//c/" ->
// "/srv/c", "///" -> "/".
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

// Returns how many leading characters of path the root covers, 0 for none; "/" covers every path
// and counts as 1. A match must end at a component boundary: "/srv/c" holds "/srv/c/x" (6) but not
// "/srv/cd" (0).
size_t RootHolds(std::string_view root, std::string_view path) {
    if (root.empty()) return 0;
    if (root == "/") return 1;
    if (path.substr(0, root.size()) != root) return 0;
    if (path.size() != root.size() && path[root.size()] != '/') return 0;
    return root.size();
}

// Turns the host path after a root into a DOS tail: each run of '/' becomes one '\', and leading
// and trailing separators vanish: "/WORK//SUB/" -> "WORK\SUB".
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
    // A blank mapping maps only drive C (index 2) to the host root.
    if (trim(mapping).empty()) {
        // assign(1, '/'), not = "/": GCC 12 at -O3 reports a false -Wrestrict.
        table.roots[2].assign(1, '/');
        return table;
    }
    while (!mapping.empty()) {
        const size_t semicolon = mapping.find(';');
        const std::string_view entry = trim(mapping.substr(0, semicolon));
        // The last entry has no ';' after it; npos empties mapping so the loop ends after this
        // pass.
        mapping = semicolon == std::string_view::npos ? std::string_view()
                                                      : mapping.substr(semicolon + 1);
        // Empty entries, from ";;" or a trailing ';', are skipped with no report.
        if (entry.empty()) continue;
        const std::string shown(entry);
        // A letter, '=' and at least one directory character are required, so dir below is never
        // empty and front() is valid.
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
        // A drive keeps its first mapping; each later one only adds a report.
        if (!root.empty()) {
            const char upper = static_cast<char>('A' + drive);
            report("entry '" + shown + "': drive " + std::string(1, upper) + ": is mapped twice");
            continue;
        }
        // NormaliseRoot of a '/'-led dir is never empty, so the empty test above stays a correct
        // not-yet-mapped check.
        root = detail::NormaliseRoot(dir);
    }
    return table;
}

}  // namespace

// Any problem fails the whole parse, and only the first one is handed back; a table is returned
// only when every entry parsed.
std::optional<DriveTable> ParseDriveTable(std::string_view mapping, std::string* error) {
    std::vector<std::string> problems;
    DriveTable table = ParseEntries(mapping, &problems);
    if (problems.empty()) return table;
    if (error != nullptr) *error = std::move(problems.front());
    return std::nullopt;
}

// Lists every problem at once; an empty list means ParseDriveTable would succeed on the same
// mapping.
std::vector<std::string> DriveTableProblems(std::string_view mapping) {
    std::vector<std::string> problems;
    ParseEntries(mapping, &problems);
    return problems;
}

}  // namespace platform
