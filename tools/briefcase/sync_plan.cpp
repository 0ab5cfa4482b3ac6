/*
 * Builds a briefcase's sync plan by walking its tree. Planner::Root finds the one-letter drive
 * folders under the root. Directory recurses through each, pairs each copy with the office file of
 * the same name in the mirrored office directory, and passes every pair to JudgeItem. JudgeItem
 * picks an action from the record's row for the file, or from dates and content hashes when there
 * is none. ListDirectory lists both sides the same way, and the helpers at the end turn stamps
 * into text, read one file's stamp, and test whether a file still holds the recorded bytes.
 */
#include "sync_plan.h"

#include <cstdio>
#include <map>
#include <utility>

#include "briefcase/newer_side.h"
#include "briefcase/sync/content_hash.h"
#include "platform/directory.h"
#include "platform/dos_text.h"

namespace briefcase_cli {

namespace {

// One listed file: its name as the directory spells it, with date, time and size.
struct Entry {
    std::string name;
    FileStamp stamp;
};

// Lists a directory's plain files and (when subdirectories is given) its
// subdirectories; hidden and system entries are left out, as in the library's
// walks, and so are names no DOS path can carry, which go to unnamable.
// Returns the search's error (kNone, also for an empty directory).
platform::DosError ListDirectory(const std::string& directory, std::vector<Entry>& files,
                                 std::vector<std::string>* subdirectories,
                                 std::vector<std::string>* unnamable = nullptr) {
    platform::DirectorySearch search;
    platform::FindEntry found;
    // Folders are read too where unnamable ones are asked for.
    const uint8_t filter =
        subdirectories != nullptr || unnamable != nullptr ? platform::kAttrDirectory : 0;
    // Only the first call's result is returned, so a failure partway through the listing ends the
    // loop quietly with the entries read so far.
    platform::DosError error = search.First(directory + "\\*.*", filter, found);
    const platform::DosError first = error;
    for (; error == platform::DosError::kNone; error = search.Next(found)) {
        if (found.name == "." || found.name == "..") continue;
        // A directory whose attributes are anything but the directory bit, such as a hidden one,
        // is passed over rather than walked.
        if ((found.attributes & platform::kAttrDirectory) != 0) {
            // Only plain directories are walked, as the library's walks do.
            if (subdirectories != nullptr && found.attributes == platform::kAttrDirectory) {
                subdirectories->push_back(found.name);
            }
            continue;
        }
        if ((found.attributes &
             (platform::kAttrHidden | platform::kAttrSystem | platform::kAttrVolume)) != 0) {
            continue;
        }
        // The FileStamp is built from the search entry's date, time and size, in that order.
        files.push_back({found.name, {found.stamp.date, found.stamp.time, found.size}});
    }
    // Assigned even when the first call failed, so the caller's vector is always replaced, never
    // appended to.
    if (unnamable != nullptr) *unnamable = search.Unnamable();
    // kNoMoreFiles on the first call means an empty directory, which counts as success; a missing
    // directory returns its own error.
    return first == platform::DosError::kNoMoreFiles ? platform::DosError::kNone : first;
}

bool Newer(const FileStamp& a, const FileStamp& b) {
    // Only date and time are compared; size plays no part here.
    return kwdll::CompareStamps({a.date, a.time}, {b.date, b.time}) == kwdll::NewerSide::First;
}

bool SameStampAndSize(const FileStamp& a, const FileStamp& b) {
    return a.date == b.date && a.time == b.time && a.size == b.size;
}

// Whether both sides hold the same bytes; the hash when they do.
std::optional<uint64_t> SharedHash(const SyncItem& item) {
    // Unequal sizes rule out equal bytes without reading either file. A file that cannot be hashed
    // counts as different. Both sides must exist, which JudgeItem has checked before any call.
    if (item.office->size != item.copy->size) return std::nullopt;
    const std::optional<uint64_t> office = ContentHash(item.officePath);
    if (!office) return std::nullopt;
    const std::optional<uint64_t> copy = ContentHash(item.briefcasePath);
    if (!copy || *copy != *office) return std::nullopt;
    return office;
}

}  // namespace

void JudgeItem(SyncItem& item, const SyncRecord& record) {
    // A missing office side is checked first, so an item with neither side would also be reported
    // as kOfficeGone.
    if (!item.office) {
        item.action = SyncAction::kOfficeGone;
        item.reason = "the office file no longer exists; the copy stays";
        return;
    }
    if (!item.copy) {
        item.action = SyncAction::kNew;
        item.reason = "not in the briefcase; --add-new adds it";
        return;
    }
    const RecordedCopy* recorded = record.Find(item.officePath);
    if (recorded == nullptr) {
        // No record of this copy: the dates decide, as the library does.
        item.byDates = true;
        // Without a row, the newer side wins. Only equal dates and times fall through to hashing,
        // where equal bytes give kRecordOnly and anything else is a conflict.
        if (Newer(*item.office, *item.copy)) {
            item.action = SyncAction::kRefresh;
            item.reason = "office file is newer (no record: by dates)";
        } else if (Newer(*item.copy, *item.office)) {
            item.action = SyncAction::kReturn;
            item.reason = "briefcase copy is newer (no record: by dates)";
        } else if ((item.hash = SharedHash(item))) {
            item.action = SyncAction::kRecordOnly;
            item.reason = "identical";
        } else {
            item.action = SyncAction::kConflict;
            item.reason = "same date and time, different contents (no record)";
        }
        return;
    }
    // The row holds one stamp that both sides matched when the copy was recorded, so each side is
    // measured against the same stamp.
    const bool officeChanged = !SameStampAndSize(*item.office, recorded->stamp);
    const bool copyChanged = !SameStampAndSize(*item.copy, recorded->stamp);
    if (!officeChanged && !copyChanged) {
        item.action = SyncAction::kUnchanged;
        item.reason = "unchanged";
    } else if (officeChanged && !copyChanged) {
        item.action = SyncAction::kRefresh;
        item.reason = "office file changed";
    } else if (!officeChanged) {
        item.action = SyncAction::kReturn;
        item.reason = "briefcase copy changed";
    } else if ((item.hash = SharedHash(item))) {
        // The same bytes on both sides: the same edit, or a command that
        // copied and was stopped before it could record the copy.
        item.action = SyncAction::kRecordOnly;
        item.reason = "same contents on both sides";
    } else if (SameAsRecorded(item.officePath, *item.office, *recorded)) {
        // Only touched, not edited: the bytes are still those recorded.
        item.action = SyncAction::kReturn;
        item.reason = "briefcase copy changed";
    } else if (SameAsRecorded(item.briefcasePath, *item.copy, *recorded)) {
        item.action = SyncAction::kRefresh;
        item.reason = "office file changed";
    } else {
        item.action = SyncAction::kConflict;
        item.reason = "changed on both sides since the copy was made";
    }
}

namespace {

class Planner {
  public:
    Planner(const SyncRecord& record, SyncPlan& plan) : record_(record), plan_(plan) {}

    void Root(const std::string& root) {
        std::vector<Entry> ignored;  // files in the root are not copies
        // Only subdirectories matter here; each one named by a single letter stands for that
        // drive's mirror.
        std::vector<std::string> drives;
        ListDirectory(root, ignored, &drives);
        for (const std::string& drive : drives) {
            if (drive.size() != 1) continue;  // not a drive letter: not the layout's
            const int index = platform::DriveIndex(drive[0]);
            if (index < 0) continue;
            // The office prefix is built from the drive's index, not from the folder name, so the
            // folder's letter case does not matter; an index of 2 gives "C:".
            Directory(root + "\\" + drive, std::string(1, static_cast<char>('A' + index)) + ":");
        }
    }

  private:
    // A briefcase directory and the office directory it mirrors ("C:" for a
    // drive's root directory).
    void Directory(const std::string& briefcase, const std::string& office) {
        std::vector<Entry> copies;
        std::vector<std::string> subdirectories;
        std::vector<std::string> unnamable;
        // The unnamable names are collected for the report, not paired.
        ListDirectory(briefcase, copies, &subdirectories, &unnamable);
        for (std::string& name : unnamable)
            plan_.unnamable.emplace_back(briefcase, std::move(name));
        // Subdirectories are planned before this directory's own files, so deeper items come first
        // in plan.items.
        for (const std::string& subdirectory : subdirectories) {
            Directory(briefcase + "\\" + subdirectory, office + "\\" + subdirectory);
        }
        // Office files count only where the briefcase holds copies.
        if (copies.empty()) return;
        std::vector<Entry> originals;
        const bool officeFound =
            ListDirectory(office, originals, nullptr, &unnamable) == platform::DosError::kNone;
        // A missing office directory leaves no originals, so each copy here is judged as
        // kOfficeGone.
        if (!officeFound) originals.clear();
        for (std::string& name : unnamable) plan_.unnamable.emplace_back(office, std::move(name));

        // Pair by name as written, then without regard to case.
        std::map<std::string, size_t> exact;
        std::map<std::string, size_t> folded;
        for (size_t i = 0; i < originals.size(); ++i) {
            exact.emplace(originals[i].name, i);
            // emplace keeps the first index for a folded name, so of two office names differing
            // only in case, only the first can be a loose match.
            folded.emplace(platform::AsciiUpper(originals[i].name), i);
        }
        std::vector<bool> paired(originals.size(), false);
        std::map<std::string, SyncItem> items;  // by office name, so the output is sorted
        for (const Entry& copy : copies) {
            std::optional<size_t> match;
            if (const auto found = exact.find(copy.name); found != exact.end()) {
                match = found->second;
            } else if (const auto loose = folded.find(platform::AsciiUpper(copy.name));
                       loose != folded.end() && !paired[loose->second]) {
                match = loose->second;
            }
            SyncItem item;
            item.briefcasePath = briefcase + "\\" + copy.name;
            item.copy = copy.stamp;
            std::string name = copy.name;
            // The paired check here also covers an exact match that an earlier loose match already
            // took; such a copy gets no office side.
            if (match && !paired[*match]) {
                paired[*match] = true;
                // A case-folded pair takes the office file's spelling for its key and office path,
                // while briefcasePath keeps the copy's spelling. A copy "report.doc" paired with
                // "REPORT.DOC" is keyed "REPORT.DOC".
                name = originals[*match].name;
                item.office = originals[*match].stamp;
            }
            item.officePath = office + "\\" + name;
            items.emplace(name, std::move(item));
        }
        // Office files with no copy become items with no copy side, and JudgeItem marks them kNew.
        // Their briefcasePath is where a copy would go.
        for (size_t i = 0; i < originals.size(); ++i) {
            if (paired[i]) continue;
            SyncItem item;
            item.officePath = office + "\\" + originals[i].name;
            item.briefcasePath = briefcase + "\\" + originals[i].name;
            item.office = originals[i].stamp;
            items.emplace(originals[i].name, std::move(item));
        }
        for (auto& [name, item] : items) {
            JudgeItem(item, record_);
            // byDates counts the items judged without a record row, so the plan can say how many
            // decisions rest on dates.
            if (item.byDates) ++plan_.byDates;
            plan_.items.push_back(std::move(item));
        }
    }

    const SyncRecord& record_;
    SyncPlan& plan_;
};

}  // namespace

SyncPlan PlanSync(const std::string& dosRoot, const SyncRecord& record) {
    SyncPlan plan;
    // The Planner lives only for this call; it fills plan through its reference.
    Planner(record, plan).Root(dosRoot);
    return plan;
}

std::string ModifiedText(const FileStamp& stamp) {
    // 32 bytes hold the 19 characters of YYYY-MM-DD HH:MM:SS with room to spare.
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u",
                  platform::PackedYear(stamp.date), platform::PackedMonth(stamp.date),
                  platform::PackedDay(stamp.date), platform::PackedHour(stamp.time),
                  platform::PackedMinute(stamp.time), platform::PackedSecond(stamp.time));
    return text;
}

std::string StampText(const FileStamp& stamp) {
    // The same text followed by the size, as in "<modified>, 1234 bytes".
    return ModifiedText(stamp) + ", " + std::to_string(stamp.size) + " bytes";
}

std::optional<FileStamp> ReadStamp(const std::string& dosPath) {
    platform::DirectorySearch search;
    platform::FindEntry found;
    // A single search for the path itself, with no extra attribute bits asked for. Any error,
    // including a missing file, gives nullopt.
    if (search.First(dosPath, 0, found) != platform::DosError::kNone) return std::nullopt;
    return FileStamp{found.stamp.date, found.stamp.time, found.size};
}

bool SameAsRecorded(const std::string& dosPath, const FileStamp& stamp,
                    const RecordedCopy& recorded) {
    // Equal stamp and size count as the recorded bytes without reading the file. Only a changed
    // stamp with the recorded size costs a hash, and a file that cannot be hashed counts as
    // changed.
    if (SameStampAndSize(stamp, recorded.stamp)) return true;
    if (stamp.size != recorded.stamp.size) return false;
    const std::optional<uint64_t> hash = ContentHash(dosPath);
    return hash && *hash == recorded.hash;
}

}  // namespace briefcase_cli
