#include "copy_recording.h"

#include <optional>

#include "content_hash.h"
#include "sync_plan.h"

namespace briefcase_cli {

bool RecordCopy(SyncRecord& record, const std::string& officePath, const std::string& briefcasePath,
                std::string* error) {
    const std::optional<FileStamp> stamp = ReadStamp(briefcasePath);
    const std::optional<uint64_t> hash = stamp ? ContentHash(briefcasePath) : std::nullopt;
    if (!hash) {
        *error = briefcasePath + ": the copy cannot be read to record it";
        return false;
    }
    return record.Put({officePath, *stamp, *hash}, error);
}

}  // namespace briefcase_cli
