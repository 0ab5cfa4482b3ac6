// The sync record of a briefcase: for every copy this host made or brought
// back, the office file's date, time, size and content hash at that moment. It
// lets sync tell which side was edited since the copy was made, so that an
// edit is never overwritten by the other side's.
//
// Kept in the briefcase root as a dot-name file (SQLite), which the library's
// walks treat as hidden and never count or clean. A writing command holds one
// transaction from Open to Commit, so a command that is killed (or a stick
// pulled) part-way leaves the previous record as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace kwdll::sync {

// The record's file name in the briefcase root.
inline constexpr const char* kSyncRecordName = ".briefcase-sync.db";

// Date, time and size of one side of a copy (packed DOS date and time).
struct FileStamp {
    uint16_t date = 0;
    uint16_t time = 0;
    uint64_t size = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct RecordedCopy {
    std::string officePath;  // full DOS path, as the office directory spells it
    FileStamp stamp;
    uint64_t hash = 0;
};

class SyncRecord {
  public:
    enum class Access {
        kRead,    // never creates the record and never writes it
        kUpdate,  // writes an existing record; a briefcase without one stays without
        kCreate,  // writes the record, creating it when the briefcase has none
    };

    // Opens the record of the briefcase at dosRoot. Without a record file (and
    // unless kCreate) the result holds no rows and Exists() is false. nullptr,
    // with the reason in *error, when the record cannot be opened or read.
    static std::unique_ptr<SyncRecord> Open(std::string_view dosRoot, Access access,
                                            std::string* error);
    ~SyncRecord();
    SyncRecord(const SyncRecord&) = delete;
    SyncRecord& operator=(const SyncRecord&) = delete;

    bool Exists() const { return db_ != nullptr; }
    const RecordedCopy* Find(std::string_view officePath) const;
    size_t size() const { return rows_.size(); }

    // Writes go into the command's transaction; false (with *error) when the
    // record cannot take them, or was opened for reading.
    bool Put(const RecordedCopy& copy, std::string* error);
    bool Remove(std::string_view officePath, std::string* error);
    // Ends the command's transaction. Without it the writes are dropped.
    bool Commit(std::string* error);

  private:
    SyncRecord() = default;
    bool Load(std::string* error);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;  // prepared once: a tree add puts thousands of rows
    bool writing_ = false;
    std::unordered_map<std::string, RecordedCopy> rows_;  // keyed by the folded office path
};

}  // namespace kwdll::sync
