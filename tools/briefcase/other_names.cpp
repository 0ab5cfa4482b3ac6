/*
 * Warns when a write replaced a file that had hard links. NamesBeforeWrite notes a file's link
 * count and identity before the write, and WarnIfReplaced compares the identity afterwards.
 * OtherNamesJournal wraps an optional inner journal: Starting takes a note for each target that
 * has other names, keyed by the path being written, and Finished warns once for that path and
 * drops the note. Calls to the inner journal always come first, and a refusal from it stops the
 * note.
 */
#include "other_names.h"

#include <cstdio>

namespace briefcase_cli {

// A path that cannot be resolved, or whose last part does not exist, leaves names_ at 0, so
// HasOtherNames is false and no warning can follow.
NamesBeforeWrite::NamesBeforeWrite(const std::string& dosPath) : path_(dosPath) {
    resolved_ = platform::ResolvePath(dosPath);
    if (!resolved_ || resolved_->lastMissing) return;
    const uint32_t names = platform::NameCountOf(*resolved_);
    // names_ is set only when the identity was read too, so a file with links but no readable
    // identity is treated like a single-named one.
    if (names > 1 && platform::IdentityOf(*resolved_, identity_)) names_ = names;
}

bool NamesBeforeWrite::WarnIfReplaced(const char* command) const {
    if (!HasOtherNames()) return false;
    platform::FileIdentity now;
    // Gone, or still the same file (written in place, or not written at all):
    // the other names see what this one sees.
    if (!platform::IdentityOf(*resolved_, now) || now == identity_) return false;
    // With 3 hard links, names_ is 3 and the message says "had 3 hard links" and "its 2 other
    // names still show"; with 2 links it says "1 other name still shows".
    const uint32_t others = names_ - 1;
    // Flushing stdout first keeps earlier normal output ahead of this warning when both streams go
    // to the same terminal.
    std::fflush(stdout);
    std::fprintf(stderr,
                 "briefcase: %s: %s had %u hard links: it is a new file now, and its %u other "
                 "name%s still show%s the old contents\n",
                 command, path_.c_str(), static_cast<unsigned>(names_),
                 static_cast<unsigned>(others), others == 1 ? "" : "s", others == 1 ? "s" : "");
    return true;
}

bool OtherNamesJournal::Starting(const std::string& written, const std::string& target,
                                 std::string* error) {
    // The inner journal may refuse the write; its error is passed on as it stands and no note is
    // taken.
    if (inner_ != nullptr && !inner_->Starting(written, target, error)) return false;
    NamesBeforeWrite before(target);
    // A second Starting for the same written path replaces the earlier note, so one write gives at
    // most one warning.
    if (before.HasOtherNames()) pending_.insert_or_assign(written, std::move(before));
    return true;
}

void OtherNamesJournal::Finished(const std::string& written) {
    if (inner_ != nullptr) inner_->Finished(written);
    const auto noted = pending_.find(written);
    if (noted == pending_.end()) return;
    // The note is erased whether or not a warning was printed, so a later Finished for the same
    // path does nothing.
    noted->second.WarnIfReplaced(command_);
    pending_.erase(noted);
}

}  // namespace briefcase_cli
