// The library's lists as its hosts take them: each owns the raw chain a
// builder returned (drive_mapping.h), frees it when it goes, and is walked
// with a range for. A host never sees a next
// pointer or a Free* call.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/drives/drive_mapping.h"

namespace kwdll {

template <typename Entry, void (*Free)(Entry*) noexcept>
class EntryList {
  public:
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;

        Iterator() noexcept = default;
        explicit Iterator(const Entry* entry) noexcept : entry_(entry) {}
        reference operator*() const noexcept { return *entry_; }
        pointer operator->() const noexcept { return entry_; }
        Iterator& operator++() noexcept {
            entry_ = entry_->next;
            return *this;
        }
        Iterator operator++(int) noexcept {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

      private:
        const Entry* entry_ = nullptr;
    };

    EntryList() noexcept = default;
    // Takes the chain from its first record; nullptr is an empty list.
    explicit EntryList(Entry* first) noexcept : first_(first) {}

    Iterator begin() const noexcept { return Iterator(first_.get()); }
    Iterator end() const noexcept { return Iterator(); }
    bool empty() const noexcept { return first_ == nullptr; }

  private:
    struct Release {
        void operator()(Entry* first) const noexcept { Free(first); }
    };
    std::unique_ptr<Entry, Release> first_;
};

using DriveLetterList = EntryList<DriveLetterEntry, FreeDriveLetterList>;

// The builders, as owned lists. An empty list also stands for memory that ran
// out, as the raw builders' nullptr does.
inline DriveLetterList DriveLetterDirectories(const Briefcase& briefcase) {
    return DriveLetterList(ListDriveLetterDirectories(briefcase));
}
inline DriveLetterList InUseLetters(const Briefcase& briefcase) {
    return DriveLetterList(ReadInUseLetters(briefcase));
}

}  // namespace kwdll
