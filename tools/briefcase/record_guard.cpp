#include "record_guard.h"

#include <cstdio>
#include <vector>

#include "briefcase/briefcase_handle.h"
#include "briefcase/sync/content_hash.h"
#include "copy_recording.h"
#include "platform/drives.h"
#include "sync_plan.h"

namespace briefcase_cli {

namespace {

// The path as the drive spells it on disk, so that the record names one file
// one way whatever the command line said.
std::string OnDisk(const std::string& dosPath) {
    const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(dosPath);
    return resolved ? resolved->dos : dosPath;
}

std::unique_ptr<SyncRecord> OpenRecord(const std::string& root, SyncRecord::Access access) {
    std::string error;
    std::unique_ptr<SyncRecord> record = SyncRecord::Open(root, access, &error);
    if (!record) {
        std::fprintf(stderr, "briefcase: %s; going on without it\n", error.c_str());
    }
    return record;
}

}  // namespace

RecordGuard::RecordGuard(std::string dosRoot, std::unique_ptr<SyncRecord> record, bool create)
    : root_(std::move(dosRoot)), record_(std::move(record)), create_(create) {
    failed_ = !record_;
}

RecordGuard RecordGuard::ForAdd(const std::string& dosRoot) {
    // The briefcase root itself may only come with the first copy, so the
    // record is made then (Added).
    return RecordGuard(dosRoot, OpenRecord(dosRoot, SyncRecord::Access::kUpdate), true);
}

RecordGuard RecordGuard::ForReturn(const std::string& dosRoot) {
    std::unique_ptr<SyncRecord> record = OpenRecord(dosRoot, SyncRecord::Access::kUpdate);
    if (record && !record->Exists()) {
        std::fprintf(stderr,
                     "briefcase: %s has no sync record: a return is decided by dates alone\n",
                     dosRoot.c_str());
    }
    return RecordGuard(dosRoot, std::move(record), false);
}

std::string RecordGuard::OfficeOf(const std::string& briefcaseFile) const {
    std::vector<char> root(root_.begin(), root_.end());
    root.push_back('\0');
    const kwdll::Briefcase handle(root.data());
    return handle.OfficePathOf(OnDisk(briefcaseFile)).value_or(std::string());
}

std::string RecordGuard::CopyOf(const std::string& officeFile) const {
    std::vector<char> root(root_.begin(), root_.end());
    root.push_back('\0');
    const kwdll::Briefcase handle(root.data());
    return handle.BriefcasePathOf(officeFile).value_or(std::string());
}

std::optional<std::string> RecordGuard::AddConflict(const std::string& officeFile) const {
    if (!record_) return std::nullopt;
    const std::string office = OnDisk(officeFile);
    const RecordedCopy* recorded = record_->Find(office);
    const std::string copy = CopyOf(office);
    if (recorded == nullptr || copy.empty()) return std::nullopt;
    const std::optional<FileStamp> stamp = ReadStamp(copy);
    if (!stamp || SameAsRecorded(copy, *stamp, *recorded)) return std::nullopt;
    return "the briefcase copy was edited since it was made (briefcase " + StampText(*stamp) +
           "; when made " + StampText(recorded->stamp) + ")";
}

std::optional<std::string> RecordGuard::ReturnConflict(const std::string& briefcaseFile) const {
    if (!record_) return std::nullopt;
    const std::string office = OfficeOf(briefcaseFile);
    const RecordedCopy* recorded = office.empty() ? nullptr : record_->Find(office);
    if (recorded == nullptr) return std::nullopt;
    const std::optional<FileStamp> stamp = ReadStamp(office);
    if (!stamp || SameAsRecorded(office, *stamp, *recorded)) return std::nullopt;
    // An office file that already holds the copy's bytes loses nothing.
    const std::optional<FileStamp> copyStamp = ReadStamp(briefcaseFile);
    if (copyStamp && copyStamp->size == stamp->size) {
        const std::optional<uint64_t> officeHash = ContentHash(office);
        if (officeHash && officeHash == ContentHash(briefcaseFile)) return std::nullopt;
    }
    return "the office file was edited since the copy was made (office " + StampText(*stamp) +
           "; when copied " + StampText(recorded->stamp) + ")";
}

void RecordGuard::Added(const std::string& officeFile, bool asWalked) {
    if (create_ && !failed_ && !record_->Exists()) {
        record_ = OpenRecord(root_, SyncRecord::Access::kCreate);
        failed_ = !record_;
    }
    if (!record_ || !record_->Exists()) return;
    const std::string office = asWalked ? officeFile : OnDisk(officeFile);
    const std::string copy = CopyOf(office);
    std::string error;
    if (copy.empty() || !RecordCopy(*record_, office, copy, &error)) {
        std::fprintf(stderr, "briefcase: %s: not recorded for sync: %s\n", officeFile.c_str(),
                     error.c_str());
    }
}

void RecordGuard::Returned(const std::string& briefcaseFile) {
    if (!record_ || !record_->Exists()) return;
    const std::string office = OfficeOf(briefcaseFile);
    std::string error;
    if (!office.empty() && !record_->Remove(office, &error)) {
        std::fprintf(stderr, "briefcase: %s: %s\n", office.c_str(), error.c_str());
    }
}

bool RecordGuard::Finish() {
    if (!record_) return true;
    std::string error;
    if (record_->Commit(&error)) return true;
    std::fprintf(stderr, "briefcase: %s\n", error.c_str());
    return false;
}

}  // namespace briefcase_cli
