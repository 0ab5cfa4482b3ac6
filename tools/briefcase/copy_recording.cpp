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
    const std::optional<kwdll::sync::FileStamp> office = kwdll::sync::FileStampOf(officePath);
    if (!office) {
        *error = officePath + ": the office file cannot be read to record it";
        return false;
    }
    // A row is only true of equal bytes: an office file that differs in size
    // or date from its copy (dated as its source) changed after the copy was made, and is left for
    // sync.
    if (office->size != copy->stamp.size || office->date != copy->stamp.date ||
        office->time != copy->stamp.time) {
        *error = officePath + ": the office file changed while it was copied";
        return false;
    }
    return record.Put({officePath, *office, copy->stamp, copy->hash}, error);
}

}  // namespace briefcase_cli
