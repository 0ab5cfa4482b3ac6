#include "copy_recording.h"

#include <optional>

#include "briefcase/sync/content_hash.h"

namespace briefcase_cli {

bool RecordCopy(SyncRecord& record, const std::string& officePath, const std::string& briefcasePath,
                std::string* error) {
    const std::optional<HashedFile> file = HashFile(briefcasePath);
    if (!file) {
        *error = briefcasePath + ": the copy cannot be read to record it";
        return false;
    }
    return record.Put({officePath, file->stamp, file->hash}, error);
}

}  // namespace briefcase_cli
