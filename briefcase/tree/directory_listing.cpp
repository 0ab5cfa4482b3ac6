/*
 * Reads a directory once, indexes its entries by exact name at once and by ASCII-uppercased name
 * on first need, so later lookups need no disk access. FolderListings shares kept listings by
 * folder and reads any other folder afresh.
 */
#include "directory_listing.h"

#include <utility>

#include "platform/dos_text.h"

namespace kwdll {

namespace {

constexpr uint8_t kEverything =
    platform::kAttrHidden | platform::kAttrSystem | platform::kAttrDirectory;

}  // namespace

DirectoryListing::DirectoryListing(const std::string& directory, platform::SearchDetail detail) {
    platform::DirectorySearch search;
    platform::FindEntry entry;
    // A directory already ending in a backslash, such as "C:\", gets "C:\*.*"; "C:\DIR" gets
    // "C:\DIR\*.*".
    const std::string pattern = directory + (directory.ends_with('\\') ? "*.*" : "\\*.*");
    platform::ClearLastCause();
    result_ = search.First(pattern, kEverything, entry, detail);
    // A failure is recorded only when the first search returned neither kNone nor kNoMoreFiles.
    if (!Read()) failure_ = platform::CauseOf(result_);
    for (platform::DosError step = result_; step == platform::DosError::kNone;
         step = search.Next(entry)) {
        if (entry.name == "." || entry.name == "..") continue;
        entries_.push_back(std::move(entry));
    }
    unnamable_ = search.Unnamable();
    reserved_ = search.Reserved();
    // The views in exact_ point into the names held by entries_, so the index is built only after
    // the vector stops growing; emplace keeps the first entry of a repeated name.
    exact_.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) exact_.emplace(entries_[i].name, i);
}

bool DirectoryListing::IsPlainFile(const platform::FindEntry& entry) noexcept {
    constexpr uint8_t kNotNormal = platform::kAttrHidden | platform::kAttrSystem |
                                   platform::kAttrVolume | platform::kAttrDirectory;
    return (entry.attributes & kNotNormal) == 0;
}

bool DirectoryListing::IsHidden(const platform::FindEntry& entry) noexcept {
    return (entry.attributes & (platform::kAttrHidden | platform::kAttrSystem)) != 0;
}

void DirectoryListing::Fold() const {
    if (folded_) return;
    folded_ = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const platform::FindEntry& entry = entries_[i];
        // Directories take no part in folded lookups; hidden and system files go only into
        // foldedFiles_, which HoldsFile uses.
        if (entry.attributes & platform::kAttrDirectory) continue;
        std::string folded = platform::AsciiUpper(entry.name);
        if (IsPlainFile(entry)) foldedPlain_.emplace(folded, i);
        foldedFiles_.emplace(std::move(folded), i);
    }
}

const platform::FindEntry* DirectoryListing::PlainFile(const std::string& name) const {
    if (const auto exact = exact_.find(name); exact != exact_.end()) {
        const platform::FindEntry& entry = entries_[exact->second];
        // An exact name that is not a plain file yields null without consulting the folded names.
        return IsPlainFile(entry) ? &entry : nullptr;
    }
    Fold();
    const auto folded = foldedPlain_.find(platform::AsciiUpper(name));
    return folded == foldedPlain_.end() ? nullptr : &entries_[folded->second];
}

namespace {

// A trailing backslash names the same folder: "C:" is the drive's root, as
// the planner spells it, and "C:\\" too, as an office path of a copy has it.
std::string_view FolderKey(std::string_view directory) noexcept {
    while (directory.size() > 2 && directory.ends_with('\\')) directory.remove_suffix(1);
    // Stripping stops at two characters, so a bare "C:" is never cut, while any run of trailing
    // backslashes is removed.
    return directory;
}

}  // namespace

void FolderListings::Keep(const std::string& directory,
                          std::shared_ptr<const DirectoryListing> listing) {
    // The count grows with every Keep, even when a folder is kept again and its earlier listing is
    // replaced.
    entries_ += listing->Entries().size();
    kept_.insert_or_assign(std::string(FolderKey(directory)), std::move(listing));
}

std::shared_ptr<const DirectoryListing> FolderListings::Of(const std::string& directory,
                                                           platform::SearchDetail detail) const {
    const auto found = kept_.find(std::string(FolderKey(directory)));
    // A fresh listing is not kept, so each call for a folder not kept reads it again.
    if (found != kept_.end()) return found->second;
    return std::make_shared<const DirectoryListing>(directory, detail);
}

bool DirectoryListing::HoldsFile(const std::string& name) const {
    if (const auto exact = exact_.find(name); exact != exact_.end()) {
        // An exact name that is a directory does not end the lookup: a file whose name differs
        // only in case still counts.
        if ((entries_[exact->second].attributes & platform::kAttrDirectory) == 0) return true;
    }
    Fold();
    return foldedFiles_.contains(platform::AsciiUpper(name));
}

}  // namespace kwdll
