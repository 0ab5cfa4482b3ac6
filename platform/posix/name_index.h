// Internal: the case-insensitive lookup of a name in a directory. Small
// directories are scanned for each lookup; at its second lookup a large one is
// scanned into an index of its names, which answers later lookups while the
// directory's change time shows no change the library did not make itself. The library's own
// creates and removals keep the index up to date through NameChange, so adding
// n files to one folder costs O(n), not one scan of the folder per file.
//
// Indexes live until DropNameIndexes (the end of each exported call): another
// process's change is then seen by the next call at the latest, and within a
// call as soon as the change time moves (on file systems with coarse change
// times, a change in the same clock tick as the library's last one is seen at
// the next change or the next call).
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

// Looks in the directory open as dirFd (read from its start), whose host path
// is directory, for the names equal to name up to ASCII case; several such
// names resolve to the byte-wise smallest, so the answer never depends on the
// directory's order. False when there is none.
bool FindIgnoringCaseIn(int dirFd, const std::string& directory, std::string_view name,
                        std::string& found);

// Every name of an open directory (read from its start) equal to name up to
// ASCII case, as the directory lists them, byte-wise ascending. Always a scan:
// the case rule asks what the folder really lists, not what an index holds.
std::vector<std::string> NamesAlikeIn(int dirFd, std::string_view name);

// The library is about to add or remove the entry at hostPath (a create, a
// mkdir, an unlink, either side of a rename). Construct it before the change
// and report the change after it: the parent's index (if any) follows the
// change when its change time shows nothing else changed the directory first.
class NameChange {
  public:
    explicit NameChange(std::string_view hostPath);
    NameChange(const NameChange&) = delete;
    NameChange& operator=(const NameChange&) = delete;
    void Added() noexcept;
    void Removed() noexcept;
    // The entry was renamed to newHostPath in the same directory; adds tells
    // whether that name is new there (nothing was replaced). One check for
    // both names, where a removal and an addition would take two.
    void RenamedTo(std::string_view newHostPath, bool adds) noexcept;

  private:
    void After(bool added, std::string_view newName = {}) noexcept;
    std::string directory_;
    std::string_view name_;
    std::string hostPath_;
    bool tracked_ = false;
};

// Forgets every index.
void DropNameIndexes() noexcept;

}  // namespace platform::detail
