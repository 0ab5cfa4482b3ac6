/*
 * Gives a test temporary DOS drives. A single mkdtemp folder holds one subfolder per letter, and
 * these are installed in the platform drive table. The constructor saves the old table first, so
 * that the destructor can restore it before removing the folder tree. Host and HostPath turn a
 * letter back into its host folder.
 */
#include "support/temp_drives.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <vector>

#include "support/host_files.h"

namespace kwtest {

namespace {

std::string MakeBaseDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used only when it is absolute. Trailing slashes are dropped, so "/var/tmp//" gives
    // "/var/tmp/kwtest-XXXXXX".
    std::string templ = (tmp != nullptr && *tmp == '/') ? tmp : "/tmp";
    while (templ.size() > 1 && templ.back() == '/') templ.pop_back();
    templ += "/kwtest-XXXXXX";
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed for " << templ;
        // An empty base_ makes the destructor skip removal.
        return {};
    }
    return std::string(buffer.data());
}

int DriveIndex(char letter) {
    const int upper = std::toupper(static_cast<unsigned char>(letter));
    // Either case maps into 0..25, so 'c' and 'C' both give 2, and anything else gives -1.
    return (upper >= 'A' && upper <= 'Z') ? upper - 'A' : -1;
}

}  // namespace

TempDrives::TempDrives(std::initializer_list<char> letters)
    : base_(MakeBaseDirectory()), previous_(platform::GetDriveTable()) {
    int first = -1;
    for (char letter : letters) {
        const int index = DriveIndex(letter);
        if (index < 0) {
            ADD_FAILURE() << "not a drive letter: " << letter;
            continue;
        }
        if (first < 0) first = index;
        // Folders are named by the upper-case letter, so 'c' makes base/C.
        std::string host = base_ + "/" + static_cast<char>('A' + index);
        MakeHostDirs(host);
        table_.roots[static_cast<size_t>(index)] = host;
    }
    platform::SetDriveTable(table_);
    // The start rule picks C: or the lowest letter; tests expect the first one
    // they named unless the working directory says otherwise.
    char cwd[4096];
    // A working directory inside the base keeps whatever drive the start rule picked.
    const bool cwdInside = ::getcwd(cwd, sizeof cwd) != nullptr &&
                           std::string_view(cwd).substr(0, base_.size()) == base_;
    if (first >= 0 && !cwdInside) platform::SelectDrive(first);
}

TempDrives::~TempDrives() {
    platform::SetDriveTable(previous_);
    if (!base_.empty()) RemoveHostTree(base_);
}

const std::string& TempDrives::Host(char letter) const {
    // Returned on error so that the reference stays valid.
    static const std::string kNone;
    const int index = DriveIndex(letter);
    if (index < 0 || table_.roots[static_cast<size_t>(index)].empty()) {
        ADD_FAILURE() << "drive not made by this fixture: " << letter;
        return kNone;
    }
    return table_.roots[static_cast<size_t>(index)];
}

std::string TempDrives::HostPath(char letter, std::string_view relative) const {
    std::string path = Host(letter);
    if (!relative.empty() && relative.front() != '/' && relative.front() != '\\') path += '/';
    for (char c : relative) path += (c == '\\') ? '/' : c;
    return path;
}

}  // namespace kwtest
