// One directory's entries read once, with every bit and stamp, looked up by
// name as the searches of the lists would find them. Private to the status
// walk.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/cause.h"
#include "platform/directory.h"
#include "platform/dos_error.h"

namespace kwdll {

class DirectoryListing {
  public:
    // Every entry but "." and "..", hidden, system and directories included,
    // in search order, read in the given detail.
    explicit DirectoryListing(const std::string& directory,
                              platform::SearchDetail detail = platform::SearchDetail::kFull);

    // kNone or kNoMoreFiles when the directory was read.
    platform::DosError Result() const noexcept { return result_; }
    bool Read() const noexcept {
        return result_ == platform::DosError::kNone || result_ == platform::DosError::kNoMoreFiles;
    }
    // Why it could not be read: the search's error, with the system's own
    // where it gave one.
    const platform::Cause& Failure() const noexcept { return failure_; }
    const std::vector<platform::FindEntry>& Entries() const noexcept { return entries_; }
    // Host names the search left out because no DOS path can name them.
    const std::vector<std::string>& Unnamable() const noexcept { return unnamable_; }
    // Names the search left out because they have the form of the library's
    // temporary copies (platform::DirectorySearch::Reserved).
    const std::vector<std::string>& Reserved() const noexcept { return reserved_; }

    // What a normal-file search for name finds first: the entry of exactly
    // that name when there is one (and then only if it is a plain file), else
    // the first plain file, in search order, whose name matches ignoring case.
    const platform::FindEntry* PlainFile(const std::string& name) const;
    // True when a non-directory entry (hidden ones too) has the name, exactly
    // or ignoring case.
    bool HoldsFile(const std::string& name) const;

    static bool IsPlainFile(const platform::FindEntry& entry) noexcept;
    static bool IsHidden(const platform::FindEntry& entry) noexcept;

  private:
    // Case-folded names, made at the first lookup that needs them: most
    // names are found exactly.
    void Fold() const;

    platform::DosError result_ = platform::DosError::kNone;
    platform::Cause failure_;
    std::vector<platform::FindEntry> entries_;
    std::vector<std::string> unnamable_;
    std::vector<std::string> reserved_;
    std::unordered_map<std::string_view, size_t> exact_;
    mutable bool folded_ = false;
    // emplace keeps the first entry of each folded name, in search order.
    mutable std::unordered_map<std::string, size_t> foldedPlain_;
    mutable std::unordered_map<std::string, size_t> foldedFiles_;
};

// Listings one walk has read, kept by folder for a later walk over the same
// folders (status: its lists, then the sync plan), so that no folder is read
// twice. A folder not kept is read as usual.
class FolderListings {
  public:
    void Keep(const std::string& directory, std::shared_ptr<const DirectoryListing> listing);
    // The kept listing of directory, or a fresh one read in the given detail
    // (a kept one is read in full, which serves any detail).
    std::shared_ptr<const DirectoryListing> Of(
        const std::string& directory,
        platform::SearchDetail detail = platform::SearchDetail::kFull) const;

    // Entries of every kept listing, both sides: a bound on the files a walk
    // over the same folders meets, twice over where both sides hold them.
    size_t Entries() const noexcept { return entries_; }

  private:
    std::unordered_map<std::string, std::shared_ptr<const DirectoryListing>> kept_;
    size_t entries_ = 0;
};

}  // namespace kwdll
