#include "record_guard.h"

#include <cstdio>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/sync/content_hash.h"
#include "briefcase/sync/decision.h"
#include "briefcase/sync/sync_engine.h"
#include "briefcase/sync/sync_plan.h"
#include "copy_recording.h"
#include "platform/attributes.h"
#include "platform/drives.h"

namespace briefcase_cli {

namespace {

using kwdll::FileStamp;
using kwdll::sync::RecordedCopy;

// The path as the drive spells it on disk, so that the record names one file
// one way whatever the command line said.
std::string OnDisk(const std::string& dosPath) {
    const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(dosPath);
    return resolved ? resolved->dos : dosPath;
}

bool RootExists(const std::string& dosRoot) {
    const std::optional<platform::ResolvedPath> root = platform::ResolvePath(dosRoot);
    uint8_t attributes = 0;
    return root && platform::GetHostAttributes(root->host, attributes) == platform::DosError::kNone;
}

// The decision for the two sides of one file, as sync would take it.
kwdll::sync::Decision Judge(const RecordedCopy* row, const std::string& officePath,
                            const FileStamp& office, const std::string& briefcasePath,
                            const FileStamp& briefcase) {
    std::optional<kwdll::sync::SideState> officeSide = kwdll::sync::SideState{office, {}};
    std::optional<kwdll::sync::SideState> briefcaseSide = kwdll::sync::SideState{briefcase, {}};
    return kwdll::sync::JudgeSides(row, officePath, officeSide, briefcasePath, briefcaseSide);
}

// The side of a pair that a command would overwrite with the other.
enum class Overwritten { kCopy, kOffice };

// Why overwriting that side of office's pair would lose an edit made to it
// since the last sync, or one the record cannot rule out; nullopt when it
// would not.
std::optional<std::string> OverwriteConflict(SyncSession* session, const std::string& office,
                                             const std::string& copy, Overwritten side) {
    const std::optional<FileStamp> officeStamp = kwdll::sync::FileStampOf(office);
    const std::optional<FileStamp> copyStamp = kwdll::sync::FileStampOf(copy);
    if (!officeStamp || !copyStamp) return std::nullopt;  // nothing to overwrite, or to copy
    const RecordedCopy* row =
        session != nullptr && session->Ready() ? session->Record().Find(office) : nullptr;
    const kwdll::sync::Decision decision = Judge(row, office, *officeStamp, copy, *copyStamp);
    const bool toCopy = side == Overwritten::kCopy;
    // Sync would carry the overwritten side's edit the other way.
    using kwdll::sync::SyncAction;
    const SyncAction carried = toCopy ? SyncAction::kReturn : SyncAction::kRefresh;
    if (decision.action != SyncAction::kConflict && decision.action != carried) {
        return std::nullopt;
    }
    const std::string what = toCopy ? "the briefcase copy" : "the office file";
    const std::string now = std::string(toCopy ? "briefcase " : "office ") +
                            kwdll::sync::StampText(toCopy ? *copyStamp : *officeStamp);
    if (row == nullptr) {
        return what + " differs and the sync record cannot tell whether it was edited (" + now +
               ")";
    }
    return what + " was edited since the last sync (" + now + "; then " +
           kwdll::sync::StampText(toCopy ? row->briefcase : row->office) + ")";
}

}  // namespace

RecordGuard::RecordGuard(std::string dosRoot, bool create)
    : root_(std::move(dosRoot)), create_(create) {
    // A briefcase root that does not exist yet has no record to keep; add
    // makes it with its first copy.
    if (create_ && !RootExists(root_)) return;
    session_ = std::make_unique<SyncSession>(root_, create_ ? "add" : "return", true);
    ready_ = session_->Ready();
}

RecordGuard RecordGuard::ForAdd(const std::string& dosRoot) {
    return RecordGuard(dosRoot, true);
}

RecordGuard RecordGuard::ForReturn(const std::string& dosRoot) {
    return RecordGuard(dosRoot, false);
}

std::string RecordGuard::OfficeOf(const std::string& briefcaseFile) const {
    const kwdll::Briefcase handle(root_);
    return handle.OfficePathOf(OnDisk(briefcaseFile)).value_or(std::string());
}

std::string RecordGuard::CopyOf(const std::string& officeFile) const {
    const kwdll::Briefcase handle(root_);
    return handle.BriefcasePathOf(officeFile).value_or(std::string());
}

std::optional<std::string> RecordGuard::AddConflict(const std::string& officeFile) const {
    const std::string office = OnDisk(officeFile);
    const std::string copy = CopyOf(office);
    if (copy.empty()) return std::nullopt;
    return OverwriteConflict(session_.get(), office, copy, Overwritten::kCopy);
}

std::optional<std::string> RecordGuard::ReturnConflict(const std::string& briefcaseFile) const {
    const std::string office = OfficeOf(briefcaseFile);
    if (office.empty()) return std::nullopt;
    return OverwriteConflict(session_.get(), office, briefcaseFile, Overwritten::kOffice);
}

bool RecordGuard::Writable() {
    if (!session_ && create_ && ready_) {
        session_ = std::make_unique<SyncSession>(root_, "add", true);
        // Said once; the copies stay, unrecorded.
        if (!session_->Ready()) ready_ = false;
    }
    return session_ && session_->Ready();
}

void RecordGuard::Added(const std::string& officeFile, bool asWalked,
                        const kwdll::CopyFacts* made) {
    if (!Writable()) return;
    const std::string office = asWalked ? officeFile : OnDisk(officeFile);
    std::string error;
    if (made != nullptr) {
        if (!RecordCopy(session_->Record(), office, *made, &error))
            std::fprintf(stderr, "briefcase: %s: not recorded for sync: %s\n", officeFile.c_str(),
                         error.c_str());
        return;
    }
    const std::string copy = CopyOf(office);
    if (copy.empty() || !RecordCopy(session_->Record(), office, copy, &error)) {
        std::fprintf(stderr, "briefcase: %s: not recorded for sync: %s\n", officeFile.c_str(),
                     error.c_str());
    }
}

void RecordGuard::HeldFolder(const std::string& officeFolder) {
    if (!Writable()) return;
    std::string error;
    if (!session_->Record().PutFolder(officeFolder, &error)) {
        std::fprintf(stderr, "briefcase: %s: not recorded for sync: %s\n", officeFolder.c_str(),
                     error.c_str());
    }
}

void RecordGuard::Returned(const std::string& office) {
    if (!session_ || !session_->Ready() || office.empty()) return;
    std::string error;
    const RecordedCopy* row = session_->Record().Find(office);
    if (row != nullptr && !session_->Record().Remove(row->officePath, &error)) {
        std::fprintf(stderr, "briefcase: %s: %s\n", office.c_str(), error.c_str());
    }
}

bool RecordGuard::Finish() {
    return !session_ || session_->Finish();
}

}  // namespace briefcase_cli
