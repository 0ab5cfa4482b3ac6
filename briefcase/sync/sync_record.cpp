#include "briefcase/sync/sync_record.h"

#include <sqlite3.h>

#include "platform/attributes.h"
#include "platform/dos_text.h"
#include "platform/drives.h"
#include "platform/host_path.h"

namespace kwdll::sync {

namespace {

constexpr int kSchemaVersion = 1;

// Office paths are kept as the drive spells them: names that differ only in
// case are different files with copies of their own. Only the drive letter
// folds.
std::string Folded(std::string_view path) {
    std::string folded(path);
    if (platform::HasDrivePrefix(folded)) folded[0] = platform::AsciiUpper(folded[0]);
    return folded;
}

std::string Failure(sqlite3* db, const char* what) {
    return std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
}

bool Execute(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    *error = std::string("sync record: ") + (message != nullptr ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            statement_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return statement_; }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

std::unique_ptr<SyncRecord> SyncRecord::Open(std::string_view dosRoot, Access access,
                                             std::string* error) {
    std::unique_ptr<SyncRecord> record(new SyncRecord());
    const std::optional<platform::ResolvedPath> root = platform::ResolvePath(dosRoot);
    if (!root) {
        *error = "sync record: the briefcase root " + std::string(dosRoot) + " cannot be found";
        return nullptr;
    }
    const std::string host = platform::HostJoin(root->host, kSyncRecordName);
    uint8_t attributes = 0;
    if (access != Access::kCreate &&
        platform::GetHostAttributes(host, attributes) != platform::DosError::kNone) {
        return record;
    }
    // SQLite takes its file names in UTF-8.
    const std::string file = platform::HostPathInUtf8(host);

    // Even a reading command opens the record for writing when it can: an
    // interrupted command's journal is then rolled back, and the previous
    // record read, instead of refusing to read it.
    int flags = SQLITE_OPEN_READWRITE | (access == Access::kCreate ? SQLITE_OPEN_CREATE : 0);
    int result = sqlite3_open_v2(file.c_str(), &record->db_, flags, nullptr);
    if (result != SQLITE_OK && access == Access::kRead) {
        sqlite3_close(record->db_);
        record->db_ = nullptr;
        result = sqlite3_open_v2(file.c_str(), &record->db_, SQLITE_OPEN_READONLY, nullptr);
    }
    if (result != SQLITE_OK) {
        *error = Failure(record->db_, ("sync record " + file).c_str());
        return nullptr;
    }
    sqlite3_busy_timeout(record->db_, 5000);
    if (access != Access::kRead) {
        // One transaction per command, taken before anything is read so that
        // two commands on one briefcase never interleave their writes.
        if (!Execute(record->db_, "BEGIN IMMEDIATE", error)) return nullptr;
        record->writing_ = true;
        if (!Execute(record->db_,
                     "CREATE TABLE IF NOT EXISTS copies("
                     " office_path TEXT PRIMARY KEY,"
                     " date INTEGER NOT NULL, time INTEGER NOT NULL,"
                     " size INTEGER NOT NULL, hash INTEGER NOT NULL)",
                     error)) {
            return nullptr;
        }
    }
    if (!record->Load(error)) return nullptr;
    return record;
}

SyncRecord::~SyncRecord() {
    // Closing with the transaction still open drops its writes.
    sqlite3_finalize(put_);
    sqlite3_close(db_);
}

bool SyncRecord::Load(std::string* error) {
    Statement version(db_, "PRAGMA user_version");
    if (version.get() == nullptr || sqlite3_step(version.get()) != SQLITE_ROW) {
        *error = Failure(db_, "sync record");
        return false;
    }
    const int found = sqlite3_column_int(version.get(), 0);
    if (found > kSchemaVersion) {
        *error = "sync record: written by a newer version of briefcase (format " +
                 std::to_string(found) + ")";
        return false;
    }
    if (writing_ && found < kSchemaVersion &&
        !Execute(db_, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str(), error)) {
        return false;
    }
    if (!writing_) {
        // A record whose first command could not write it (a full stick) holds
        // no table yet: it records nothing.
        Statement table(db_,
                        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'copies'");
        if (table.get() != nullptr && sqlite3_step(table.get()) == SQLITE_DONE) return true;
    }
    Statement rows(db_, "SELECT office_path, date, time, size, hash FROM copies");
    if (rows.get() == nullptr) {
        *error = Failure(db_, "sync record");
        return false;
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        RecordedCopy copy;
        const unsigned char* path = sqlite3_column_text(rows.get(), 0);
        copy.officePath = path != nullptr ? reinterpret_cast<const char*>(path) : "";
        copy.stamp.date = static_cast<uint16_t>(sqlite3_column_int(rows.get(), 1));
        copy.stamp.time = static_cast<uint16_t>(sqlite3_column_int(rows.get(), 2));
        copy.stamp.size = static_cast<uint64_t>(sqlite3_column_int64(rows.get(), 3));
        copy.hash = static_cast<uint64_t>(sqlite3_column_int64(rows.get(), 4));
        rows_[Folded(copy.officePath)] = std::move(copy);
    }
    if (step != SQLITE_DONE) {
        *error = Failure(db_, "sync record");
        return false;
    }
    return true;
}

const RecordedCopy* SyncRecord::Find(std::string_view officePath) const {
    const auto found = rows_.find(Folded(officePath));
    return found == rows_.end() ? nullptr : &found->second;
}

bool SyncRecord::Put(const RecordedCopy& copy, std::string* error) {
    if (!writing_) {
        *error = "sync record: not open for writing";
        return false;
    }
    if (put_ == nullptr &&
        sqlite3_prepare_v2(db_,
                           "INSERT INTO copies(office_path, date, time, size, hash)"
                           " VALUES(?,?,?,?,?) ON CONFLICT(office_path) DO UPDATE SET"
                           " office_path = excluded.office_path, date = excluded.date,"
                           " time = excluded.time, size = excluded.size, hash = excluded.hash",
                           -1, &put_, nullptr) != SQLITE_OK) {
        *error = Failure(db_, "sync record");
        return false;
    }
    sqlite3_reset(put_);
    sqlite3_bind_text(put_, 1, copy.officePath.data(), static_cast<int>(copy.officePath.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(put_, 2, copy.stamp.date);
    sqlite3_bind_int(put_, 3, copy.stamp.time);
    sqlite3_bind_int64(put_, 4, static_cast<sqlite3_int64>(copy.stamp.size));
    sqlite3_bind_int64(put_, 5, static_cast<sqlite3_int64>(copy.hash));
    const int step = sqlite3_step(put_);
    sqlite3_reset(put_);
    if (step != SQLITE_DONE) {
        *error = Failure(db_, "sync record");
        return false;
    }
    rows_[Folded(copy.officePath)] = copy;
    return true;
}

bool SyncRecord::Remove(std::string_view officePath, std::string* error) {
    if (!writing_) {
        *error = "sync record: not open for writing";
        return false;
    }
    Statement remove(db_, "DELETE FROM copies WHERE office_path = ?");
    if (remove.get() == nullptr) {
        *error = Failure(db_, "sync record");
        return false;
    }
    sqlite3_bind_text(remove.get(), 1, officePath.data(), static_cast<int>(officePath.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(remove.get()) != SQLITE_DONE) {
        *error = Failure(db_, "sync record");
        return false;
    }
    rows_.erase(Folded(officePath));
    return true;
}

bool SyncRecord::Commit(std::string* error) {
    if (!writing_) return true;
    if (!Execute(db_, "COMMIT", error)) return false;
    writing_ = false;
    return true;
}

}  // namespace kwdll::sync
