/*
 * Keeps a drive's record of synced copies, and of held folders, in an SQLite database and mirrors
 * it in memory. Open obtains the database through OpenRecordDatabase, upgrades an older format
 * when writing, and Load reads every row into three maps: rows_ keyed by exact path, folded_ from
 * an upper-cased path to its exact keys, and folders_ from an upper-cased folder to its stored
 * spelling. Lookups (Find, Below, FoldersBelow, HoldsFolder) read only the maps. Put, Remove and
 * PutFolder write SQL first and change the maps only after it succeeds. Commit then issues COMMIT,
 * after which every writing call refuses.
 */
#include "briefcase/sync/sync_record.h"

#include <sqlite3.h>

#include "platform/dos_text.h"
#include "platform/drives.h"

namespace kwdll::sync {

namespace {

// Office paths are kept as the drive spells them: names that differ only in
// case are different files with copies of their own. Only the drive letter
// folds.
std::string Key(std::string_view path) {
    // For example, "c:\Docs\a.txt" becomes "C:\Docs\a.txt", while "c:\docs\A.TXT" keeps its other
    // letters and stays a distinct key.
    std::string key(path);
    if (platform::HasDrivePrefix(key)) key[0] = platform::AsciiUpper(key[0]);
    return key;
}

// A null handle is reported as out of memory, because no connection exists to ask for a message.
std::string Failure(sqlite3* db, const char* what) {
    return std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
}

// Runs one or more statements with no result rows. On failure it prefers the message sqlite3_exec
// allocated, falls back to the connection's last error, and frees the allocated message.
bool Execute(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    *error = std::string("sync record: ") + (message != nullptr ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

// Owns a prepared statement for one scope. A failed prepare leaves get() null, which callers test,
// and finalizing a null statement does nothing.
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

// Reads three consecutive columns as date, time and size, so a stamp starts at column 1 (office)
// or column 4 (briefcase).
FileStamp StampAt(sqlite3_stmt* row, int column) {
    return {{static_cast<uint16_t>(sqlite3_column_int(row, column)),
             static_cast<uint16_t>(sqlite3_column_int(row, column + 1))},
            static_cast<uint64_t>(sqlite3_column_int64(row, column + 2))};
}

}  // namespace

// On every failure path failure is written and null returned, so callers must pass a non-null
// failure.
std::unique_ptr<SyncRecord> SyncRecord::Open(std::string_view dosRoot, RecordAccess access,
                                             std::chrono::seconds busyWait,
                                             const BusyNotice& notice, RecordOpenFailure* failure) {
    std::unique_ptr<SyncRecord> record(new SyncRecord());
    RecordDatabase database = OpenRecordDatabase(dosRoot, access, busyWait, notice);
    // The returned record has no database and empty maps, so every lookup finds nothing, and
    // writes refuse because writing_ stays false.
    if (database.trouble == RecordTrouble::kMissing && access == RecordAccess::kRead) {
        return record;  // no record yet: no rows
    }
    if (database.trouble != RecordTrouble::kNone || !database.db) {
        failure->trouble = database.trouble;
        failure->reason = database.reason;
        return nullptr;
    }
    record->database_ = std::move(database);
    record->db_ = record->database_.db.get();
    record->writing_ = access == RecordAccess::kWrite;
    std::string error;
    int format = record->database_.format;
    // A reader leaves an older file untouched and Load reads its old columns. Format 0, a database
    // with no format set, is never upgraded.
    if (record->writing_ && format != 0 && format < kRecordFormat) {
        if (!record->Upgrade(format, &error)) {
            failure->trouble = RecordTrouble::kUnusable;
            failure->reason = error;
            return nullptr;
        }
        format = kRecordFormat;
    }
    // Format 0 is read with the current column names.
    if (!record->Load(format == 0 ? kRecordFormat : format, &error)) {
        failure->trouble = RecordTrouble::kDamaged;
        failure->reason = error;
        return nullptr;
    }
    return record;
}

// The finalize runs in the body, before members such as database_ are destroyed.
SyncRecord::~SyncRecord() {
    // Closing with the transaction still open drops its writes.
    sqlite3_finalize(put_);
}

// Format 1 kept one stamp for both sides; format 2 had no held folders.
bool SyncRecord::Upgrade(int format, std::string* error) {
    // Only formats 1 and 2 have a path to the current format; any other older number makes Open
    // fail as unusable.
    if (format != 1 && format != 2) {
        *error = "sync record: format " + std::to_string(format) + " cannot be read";
        return false;
    }
    // Format 2 already has both stamp pairs and skips the table rebuild. Format 1's single date,
    // time and size become both the office stamp and the copy stamp, so the two sides start out
    // equal.
    return (format == 2 ||
            Execute(db_,
                    "ALTER TABLE copies RENAME TO copies_format1;"
                    "CREATE TABLE copies(office_path TEXT PRIMARY KEY,"
                    " office_date INTEGER NOT NULL, office_time INTEGER NOT NULL,"
                    " office_size INTEGER NOT NULL, copy_date INTEGER NOT NULL,"
                    " copy_time INTEGER NOT NULL, copy_size INTEGER NOT NULL,"
                    " hash INTEGER NOT NULL);"
                    "INSERT INTO copies SELECT office_path, date, time, size, date, time, size,"
                    " hash FROM copies_format1;"
                    "DROP TABLE copies_format1;",
                    error)) &&
           Execute(db_, "CREATE TABLE IF NOT EXISTS folders(office_path TEXT PRIMARY KEY)",
                   error) &&
           Execute(db_, ("PRAGMA user_version = " + std::to_string(kRecordFormat)).c_str(),
                   error) &&
           Execute(db_, ("PRAGMA application_id = " + std::to_string(kRecordApplicationId)).c_str(),
                   error);
}

bool SyncRecord::Load(int format, std::string* error) {
    // Format 1 has one stamp, so its columns are selected twice to keep the same layout: 0 path,
    // 1–3 office, 4–6 briefcase, 7 hash.
    const char* sql = format == 1 ? "SELECT office_path, date, time, size, date, time, size, hash "
                                    "FROM copies"
                                  : "SELECT office_path, office_date, office_time, office_size, "
                                    "copy_date, copy_time, copy_size, hash FROM copies";
    Statement rows(db_, sql);
    if (rows.get() == nullptr) {
        *error = Failure(db_, "sync record");
        return false;
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        RecordedCopy copy;
        const unsigned char* path = sqlite3_column_text(rows.get(), 0);
        copy.officePath = path != nullptr ? reinterpret_cast<const char*>(path) : "";
        copy.office = StampAt(rows.get(), 1);
        copy.briefcase = StampAt(rows.get(), 4);
        copy.hash = static_cast<uint64_t>(sqlite3_column_int64(rows.get(), 7));
        std::string key = Key(copy.officePath);
        // Every loaded row also gets an entry under its upper-cased key, which is how case-blind
        // lookups reach it.
        folded_.emplace(platform::AsciiUpper(key), key);
        rows_[std::move(key)] = std::move(copy);
    }
    if (step != SQLITE_DONE) {
        *error = Failure(db_, "sync record");
        return false;
    }
    // Held folders came later than the format: a record without them (an
    // older one) holds none, and older programs leave the table alone.
    Statement folders(db_,
                      "SELECT office_path FROM folders WHERE EXISTS (SELECT 1 FROM sqlite_master"
                      " WHERE type = 'table' AND name = 'folders')");
    // If the statement cannot be prepared, for example when the table is absent, the record loads
    // with no held folders rather than failing.
    if (folders.get() == nullptr) return true;
    while (sqlite3_step(folders.get()) == SQLITE_ROW) {
        const unsigned char* path = sqlite3_column_text(folders.get(), 0);
        if (path != nullptr) {
            const std::string key = Key(reinterpret_cast<const char*>(path));
            folders_.emplace(platform::AsciiUpper(key), key);
        }
    }
    return true;
}

std::vector<std::string> SyncRecord::FoldersBelow(std::string_view officeFolder) const {
    // For example, "c:\Work" gives prefix "C:\WORK\", which matches "C:\WORK\Sub" but neither
    // "C:\WORKS\x" nor the folder itself. The results keep their stored spelling.
    std::string prefix = platform::AsciiUpper(Key(officeFolder));
    if (prefix.empty() || prefix.back() != '\\') prefix += '\\';
    std::vector<std::string> below;
    for (auto it = folders_.lower_bound(prefix);
         it != folders_.end() && it->first.starts_with(prefix); ++it) {
        below.push_back(it->second);
    }
    return below;
}

bool SyncRecord::HoldsFolder(std::string_view officeFolder) const {
    return folders_.contains(platform::AsciiUpper(Key(officeFolder)));
}

bool SyncRecord::PutFolder(std::string_view officeFolder, std::string* error) {
    if (!writing_) {
        *error = "sync record: not open for writing";
        return false;
    }
    // The check is case-blind, so a second spelling of a held folder writes nothing and the first
    // spelling stays.
    if (HoldsFolder(officeFolder)) return true;
    // Needed for a record that was opened without being upgraded, where the table may be missing.
    if (!Execute(db_, "CREATE TABLE IF NOT EXISTS folders(office_path TEXT PRIMARY KEY)", error)) {
        return false;
    }
    Statement put(db_, "INSERT OR REPLACE INTO folders(office_path) VALUES(?1)");
    const std::string key = Key(officeFolder);
    if (put.get() == nullptr ||
        sqlite3_bind_text(put.get(), 1, key.data(), static_cast<int>(key.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK ||
        sqlite3_step(put.get()) != SQLITE_DONE) {
        *error = Failure(db_, "sync record");
        return false;
    }
    // Memory changes only after the row is written, so a failed insert leaves the record
    // unchanged.
    folders_.emplace(platform::AsciiUpper(key), key);
    return true;
}

// Walks the same trailing-backslash prefix as FoldersBelow, but over the copies. It returns
// pointers to the loaded rows, not copies of them.
std::vector<const RecordedCopy*> SyncRecord::Below(std::string_view officeFolder) const {
    std::string prefix = platform::AsciiUpper(Key(officeFolder));
    if (prefix.empty() || prefix.back() != '\\') prefix += '\\';
    std::vector<const RecordedCopy*> below;
    for (auto it = folded_.lower_bound(prefix);
         it != folded_.end() && it->first.starts_with(prefix); ++it) {
        if (const auto row = rows_.find(it->second); row != rows_.end()) {
            below.push_back(&row->second);
        }
    }
    return below;
}

const RecordedCopy* SyncRecord::Find(std::string_view officePath) const {
    const std::string key = Key(officePath);
    if (const auto exact = rows_.find(key); exact != rows_.end()) return &exact->second;
    // The multimap keeps each folded name's keys in insertion order; the
    // smallest key decides, so one path always finds the same row.
    const auto [first, last] = folded_.equal_range(platform::AsciiUpper(key));
    const RecordedCopy* found = nullptr;
    for (auto it = first; it != last; ++it) {
        const auto row = rows_.find(it->second);
        // officePath always holds the row's key, set in Load and Put. With rows "C:\A.TXT" and
        // "C:\a.txt", a lookup of "C:\A.txt" matches neither exactly and returns "C:\A.TXT", since
        // 'A' sorts before 'a'.
        if (row != rows_.end() && (found == nullptr || row->first < Key(found->officePath))) {
            found = &row->second;
        }
    }
    return found;
}

bool SyncRecord::Put(const RecordedCopy& copy, std::string* error) {
    if (!writing_) {
        *error = "sync record: not open for writing";
        return false;
    }
    // The upsert is prepared once, on the first Put, and reused for later calls. The destructor
    // finalizes it.
    if (put_ == nullptr &&
        sqlite3_prepare_v2(db_,
                           "INSERT INTO copies(office_path, office_date, office_time, office_size,"
                           " copy_date, copy_time, copy_size, hash) VALUES(?,?,?,?,?,?,?,?)"
                           " ON CONFLICT(office_path) DO UPDATE SET"
                           " office_date = excluded.office_date,"
                           " office_time = excluded.office_time,"
                           " office_size = excluded.office_size, copy_date = excluded.copy_date,"
                           " copy_time = excluded.copy_time, copy_size = excluded.copy_size,"
                           " hash = excluded.hash",
                           -1, &put_, nullptr) != SQLITE_OK) {
        *error = Failure(db_, "sync record");
        return false;
    }
    const std::string key = Key(copy.officePath);
    // The first reset clears any earlier step before rebinding. The second leaves the statement
    // idle between calls.
    sqlite3_reset(put_);
    sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(put_, 2, copy.office.modified.date);
    sqlite3_bind_int(put_, 3, copy.office.modified.time);
    sqlite3_bind_int64(put_, 4, static_cast<sqlite3_int64>(copy.office.size));
    sqlite3_bind_int(put_, 5, copy.briefcase.modified.date);
    sqlite3_bind_int(put_, 6, copy.briefcase.modified.time);
    sqlite3_bind_int64(put_, 7, static_cast<sqlite3_int64>(copy.briefcase.size));
    sqlite3_bind_int64(put_, 8, static_cast<sqlite3_int64>(copy.hash));
    const int step = sqlite3_step(put_);
    sqlite3_reset(put_);
    if (step != SQLITE_DONE) {
        *error = Failure(db_, "sync record");
        return false;
    }
    // Only a new key gets a folded_ entry; an update keeps its one existing entry.
    if (!rows_.contains(key)) folded_.emplace(platform::AsciiUpper(key), key);
    RecordedCopy& row = rows_[key];
    row = copy;
    // The stored path takes the key's spelling, so an upper-cased drive letter matches the map key
    // that Find compares against.
    row.officePath = key;
    return true;
}

bool SyncRecord::Remove(std::string_view officePath, std::string* error) {
    if (!writing_) {
        *error = "sync record: not open for writing";
        return false;
    }
    const std::string key = Key(officePath);
    // Only the exact spelling is deleted; a path differing in other letters' case is another row.
    // Deleting a path that has no row still succeeds.
    Statement remove(db_, "DELETE FROM copies WHERE office_path = ?");
    if (remove.get() == nullptr) {
        *error = Failure(db_, "sync record");
        return false;
    }
    sqlite3_bind_text(remove.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(remove.get()) != SQLITE_DONE) {
        *error = Failure(db_, "sync record");
        return false;
    }
    // Exactly one folded_ entry belongs to the key, so the loop erases it and stops.
    if (rows_.erase(key) > 0) {
        const auto [first, last] = folded_.equal_range(platform::AsciiUpper(key));
        for (auto it = first; it != last; ++it) {
            if (it->second == key) {
                folded_.erase(it);
                break;
            }
        }
    }
    return true;
}

bool SyncRecord::Commit(std::string* error) {
    // Reports success when there is nothing to commit, whether the record is read-only or already
    // committed.
    if (!writing_) return true;
    if (sqlite3_get_autocommit(db_) != 0) {
        // SQLite ended the transaction itself on a write it could not make
        // (a full stick): this run's rows are gone; the copies are not.
        writing_ = false;
        *error =
            "sync record: nothing of this run could be recorded (a write failed); the next "
            "sync records the files it finds the same on both sides";
        return false;
    }
    // If COMMIT fails, writing_ stays true, so Commit can be called again.
    if (!Execute(db_, "COMMIT", error)) return false;
    writing_ = false;
    return true;
}

}  // namespace kwdll::sync
