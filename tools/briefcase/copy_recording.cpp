#include "copy_recording.h"

#include <optional>

#include "briefcase/sync/content_hash.h"

namespace briefcase_cli {

bool RecordCopy(kwdll::sync::SyncRecord& record, const std::string& officePath,
                const std::string& briefcasePath, std::string* error) {
    const std::optional<kwdll::sync::HashedFile> copy = kwdll::sync::HashFile(briefcasePath);
    if (!copy) {
        *error = briefcasePath + ": the copy cannot be read to record it";
        return false;
    }
    const std::optional<kwdll::FileStamp> office = kwdll::sync::FileStampOf(officePath);
    if (!office) {
        *error = officePath + ": the office file cannot be read to record it";
        return false;
    }
    // A row is only true of equal bytes: an office file that differs in size
    // or date from its copy (dated as its source) changed after the copy was made, and is left for
    // sync.
    if (*office != copy->stamp) {
        *error = officePath + ": the office file changed while it was copied";
        return false;
    }
    return record.Put({officePath, *office, copy->stamp, copy->hash}, error);
}

bool RecordCopy(kwdll::sync::SyncRecord& record, const std::string& officePath,
                const kwdll::CopyFacts& made, std::string* error) {
    return record.Put({officePath, made.stamp, made.stamp, made.hash}, error);
}

const kwdll::CopyFacts* CopyFactsCatcher::Take(const std::string& officePath) {
    const bool kept = !madeFor_.empty() && madeFor_ == officePath;
    madeFor_.clear();
    return kept ? &made_ : nullptr;
}

void CopyFactsCatcher::OnCopyMade(const char* officePath, const char* copyPath,
                                  const kwdll::CopyFacts& facts) {
    madeFor_ = officePath;
    made_ = facts;
    ForwardingObserver::OnCopyMade(officePath, copyPath, facts);
}

}  // namespace briefcase_cli
