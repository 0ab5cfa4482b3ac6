// Opening the sync record's SQLite file safely. The record is the safety net
// of every command that could overwrite an edit, so it is opened without
// following links, and anything that is not a record of ours (a link, a
// folder, another program's database, a damaged or newer-format file) is
// refused with the reason instead of being used, repaired or replaced. A
// record another command holds is waited for, with a notice, then refused.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace kwdll::sync {

// The record's file name in the briefcase root.
inline constexpr const char* kSyncRecordName = ".briefcase-sync.db";
// The layout version this build writes (PRAGMA user_version).
inline constexpr int kRecordFormat = 3;
// PRAGMA application_id of a sync record ("KWBC"): a database without it (or
// format 1's 0) is not taken for one.
inline constexpr int kRecordApplicationId = 0x4B574243;

enum class RecordTrouble {
    kNone,
    kMissing,      // no record in the root (a reading open; a writing one creates it)
    kBusy,         // another command held it for the whole wait
    kNotAFile,     // a link, a folder or anything but a plain file in its place
    kForeign,      // a database, but not a sync record (other tables, another application id)
    kNewerFormat,  // written by a newer version
    kDamaged,      // not a database, truncated, zeroed, or failing its integrity check
    kUnusable,     // cannot be opened, read or written (permissions, a full stick, ...)
};

enum class RecordAccess {
    kRead,   // never creates or writes; a missing record is kMissing
    kWrite,  // creates a missing record; holds the write lock until closed
};

// Called while waiting for another command's lock: seconds waited so far.
using BusyNotice = std::function<void(int waitedSeconds)>;

// How long a command waits for another one's hold on the record:
// BRIEFCASE_RECORD_WAIT seconds (0 to 3600) where set, else a minute.
std::chrono::seconds RecordWaitFromEnvironment();

// What an open found, and the database when it is usable. A record of ours
// carries its own application id (format 1 had none and still opens); its
// whole file passes SQLite's quick check before anything is read from it.
struct RecordDatabase {
    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };
    std::unique_ptr<sqlite3, Closer> db;  // null unless trouble is kNone
    RecordTrouble trouble = RecordTrouble::kNone;
    std::string reason;  // in words, with the record's path and the system's reason
    int format = 0;      // the format found (0 for a new record)
    // kWrite made the record just now: its tables of kRecordFormat are
    // already committed (a full or read-only stick shows at the open), and an
    // empty file a stopped first command left counts as none.
    bool created = false;
};

// Opens the record of the briefcase whose root is the DOS path dosRoot. A
// writing open begins an IMMEDIATE transaction (the command's lock) and makes
// sure the tables of kRecordFormat exist (older formats are brought up by the
// caller, who knows their rows); it waits up to busyWait for another holder,
// calling notice about once a second. A reading open takes no lock beyond
// its own reads, and waits for a committing writer the same way. After the
// open, SQLite waits up to busyWait again without notices.
RecordDatabase OpenRecordDatabase(std::string_view dosRoot, RecordAccess access,
                                  std::chrono::seconds busyWait, const BusyNotice& notice);

// The words a user reads for a trouble, and what to do about it: for a
// damaged, foreign, newer or misplaced record, how to put it aside and start
// a new one.
std::string RecordAdvice(RecordTrouble trouble, std::string_view dosRoot);

}  // namespace kwdll::sync
