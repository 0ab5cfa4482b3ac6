#include "briefcase/sync/record_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/drives.h"
#include "platform/host_entry.h"
#include "platform/host_path.h"

namespace kwdll::sync {

namespace {

// The columns of the table of copies in each format, in order.
const std::vector<std::string> kColumnsOfFormat1 = {"office_path", "date", "time", "size", "hash"};
const std::vector<std::string> kColumnsOfFormat2 = {"office_path", "office_date", "office_time",
                                                    "office_size", "copy_date",   "copy_time",
                                                    "copy_size",   "hash"};

constexpr const char* kCreateTables =
    "CREATE TABLE copies("
    " office_path TEXT PRIMARY KEY,"
    " office_date INTEGER NOT NULL, office_time INTEGER NOT NULL,"
    " office_size INTEGER NOT NULL,"
    " copy_date INTEGER NOT NULL, copy_time INTEGER NOT NULL,"
    " copy_size INTEGER NOT NULL,"
    " hash INTEGER NOT NULL);"
    "CREATE TABLE folders(office_path TEXT PRIMARY KEY)";

RecordDatabase Refused(RecordTrouble trouble, std::string reason) {
    RecordDatabase record;
    record.trouble = trouble;
    record.reason = std::move(reason);
    return record;
}

// SQLite's words for the last failure, with the system's where it had one.
std::string SqliteWords(sqlite3* db) {
    if (db == nullptr) return "out of memory";
    std::string words = sqlite3_errmsg(db);
    const int system = sqlite3_system_errno(db);
    if (system != 0) words += " (" + platform::SystemErrorText(system) + ")";
    return words;
}

RecordTrouble TroubleOfResult(int result) {
    switch (result & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return RecordTrouble::kBusy;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return RecordTrouble::kDamaged;
        default:
            break;
    }
    return result == SQLITE_CANTOPEN_SYMLINK ? RecordTrouble::kNotAFile : RecordTrouble::kUnusable;
}

// Waiting for another command's lock: SQLite calls this while the lock is
// held; a nonzero answer tries again. Only for the open itself (the state
// lives on the opener's stack); afterwards a plain timeout takes over.
struct BusyWait {
    std::chrono::steady_clock::duration limit;
    const BusyNotice* notice = nullptr;
    std::chrono::steady_clock::time_point start;
    int noticed = 0;
};

int OnBusy(void* context, int attempts) {
    auto& wait = *static_cast<BusyWait*>(context);
    const auto now = std::chrono::steady_clock::now();
    if (attempts == 0) {
        wait.start = now;
        wait.noticed = 0;
    }
    const auto waited = now - wait.start;
    if (waited >= wait.limit) return 0;
    const int seconds =
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(waited).count());
    if (seconds > wait.noticed) {
        wait.noticed = seconds;
        if (*wait.notice) (*wait.notice)(seconds);
    }
    const auto step = std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(50),
                                                                    wait.limit - waited);
    sqlite3_sleep(std::max(
        1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(step).count())));
    return 1;
}

class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        result_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_ROW, SQLITE_DONE or the failure (also a failed prepare).
    int Step() {
        if (statement_ == nullptr) return result_ != SQLITE_OK ? result_ : SQLITE_ERROR;
        result_ = sqlite3_step(statement_);
        return result_;
    }
    int Int(int column) const { return sqlite3_column_int(statement_, column); }
    std::string Text(int column) const {
        const unsigned char* text = sqlite3_column_text(statement_, column);
        return text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }

  private:
    sqlite3_stmt* statement_ = nullptr;
    int result_ = SQLITE_OK;
};

// What the record holds, as far as telling ours from anything else goes.
struct Inspection {
    int applicationId = 0;
    int version = 0;
    bool hasCopies = false;
    std::string otherObject;  // the first object that is neither ours nor SQLite's
    bool anyObject = false;
};

class Opener {
  public:
    explicit Opener(std::string shown) : shown_(std::move(shown)) {}

    RecordDatabase Failed(sqlite3* db, int result, const char* doing) const {
        return Refused(TroubleOfResult(result),
                       "sync record " + shown_ + ": " + doing + ": " + SqliteWords(db));
    }
    RecordDatabase Trouble(RecordTrouble trouble, const std::string& what) const {
        return Refused(trouble, "sync record " + shown_ + ": " + what);
    }

    // An integer PRAGMA; nullopt (with *failure) when it cannot be read.
    std::optional<int> Pragma(sqlite3* db, const char* sql, RecordDatabase* failure) const {
        Statement pragma(db, sql);
        const int step = pragma.Step();
        if (step != SQLITE_ROW) {
            *failure = Failed(db, step, "reading its header");
            return std::nullopt;
        }
        return pragma.Int(0);
    }

    bool Inspect(sqlite3* db, Inspection& found, RecordDatabase* failure) const {
        const std::optional<int> applicationId = Pragma(db, "PRAGMA application_id", failure);
        if (!applicationId) return false;
        const std::optional<int> version = Pragma(db, "PRAGMA user_version", failure);
        if (!version) return false;
        found.applicationId = *applicationId;
        found.version = *version;

        // The whole file is read once: damage anywhere is found now, before
        // the command relies on a single row.
        Statement check(db, "PRAGMA quick_check(3)");
        std::string problems;
        int step = SQLITE_ROW;
        while ((step = check.Step()) == SQLITE_ROW) {
            // One answer may hold several lines, under a heading naming the
            // schema ("*** in database main ***").
            std::string line = check.Text(0);
            if (line == "ok") continue;
            size_t start = 0;
            while (start <= line.size()) {
                size_t end = line.find('\n', start);
                if (end == std::string::npos) end = line.size();
                const std::string part = line.substr(start, end - start);
                if (!part.empty() && part.rfind("***", 0) != 0)
                    problems += (problems.empty() ? "" : "; ") + part;
                start = end + 1;
            }
        }
        if (step != SQLITE_DONE) {
            *failure = Failed(db, step, "checking it");
            return false;
        }
        if (!problems.empty()) {
            *failure = Trouble(RecordTrouble::kDamaged, "fails its integrity check: " + problems);
            return false;
        }

        Statement objects(db, "SELECT type, name FROM sqlite_master");
        while ((step = objects.Step()) == SQLITE_ROW) {
            const std::string type = objects.Text(0);
            const std::string name = objects.Text(1);
            found.anyObject = true;
            if (type == "table" && name == "copies") {
                found.hasCopies = true;
            } else if (type == "table" && name == "folders") {
                // Format 3's held folders.
            } else if (name.rfind("sqlite_", 0) != 0 && found.otherObject.empty()) {
                // SQLite's own objects (the primary key's index, statistics)
                // are no sign of another program.
                found.otherObject = type + " " + name;
            }
        }
        if (step != SQLITE_DONE) {
            *failure = Failed(db, step, "reading its tables");
            return false;
        }
        return true;
    }

    // The columns of the table of copies, in order, or a failure.
    bool Columns(sqlite3* db, std::vector<std::string>& columns, RecordDatabase* failure) const {
        Statement info(db, "PRAGMA table_info(copies)");
        int step = SQLITE_ROW;
        while ((step = info.Step()) == SQLITE_ROW) columns.push_back(info.Text(1));
        if (step != SQLITE_DONE) {
            *failure = Failed(db, step, "reading its table of copies");
            return false;
        }
        return true;
    }

    bool Execute(sqlite3* db, const char* sql, const char* doing, RecordDatabase* failure) const {
        const int result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (result == SQLITE_OK) return true;
        *failure = Failed(db, result, doing);
        return false;
    }

  private:
    std::string shown_;
};

std::string KindWords(platform::HostEntryKind kind) {
    switch (kind) {
        case platform::HostEntryKind::kLink:
            return "is a symbolic link (a record is never opened through a link)";
        case platform::HostEntryKind::kDirectory:
            return "is a folder, not a record";
        default:
            break;
    }
    return "is not a plain file";
}

// Opens (creating when missing) and closes a file of ours, for the system's
// reason when it cannot be written.
platform::DosError TouchOwnFile(const std::string& host, std::string* why) {
    platform::FileHandle handle;
    bool created = false;
    std::string reason;
    const platform::DosError opened = platform::OpenOwnFile(host, handle, created, &reason);
    if (opened != platform::DosError::kNone) {
        const char* words = platform::DosErrorText(opened);
        *why = !reason.empty() ? reason : words != nullptr ? words : "failed";
        return opened;
    }
    platform::NativeClose(handle);
    return platform::DosError::kNone;
}

std::string ShellQuoted(const std::string& text) {
    if (platform::HostSeparator() == '\\') return "\"" + text + "\"";
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

void RecordDatabase::Closer::operator()(sqlite3* db) const noexcept {
    // An open transaction is rolled back: a command that did not commit
    // leaves the record as it found it.
    sqlite3_close_v2(db);
}

RecordDatabase OpenRecordDatabase(std::string_view dosRoot, RecordAccess access,
                                  std::chrono::seconds busyWait, const BusyNotice& notice) {
    platform::DosError rootError = platform::DosError::kNone;
    const std::optional<platform::ResolvedPath> root = platform::ResolvePath(dosRoot, &rootError);
    if (!root) {
        const char* words = platform::DosErrorText(rootError);
        return Refused(RecordTrouble::kUnusable,
                       "sync record: the briefcase root " + std::string(dosRoot) +
                           " cannot be reached" +
                           (words != nullptr ? std::string(": ") + words : std::string()));
    }
    const std::string host = platform::HostJoin(root->host, kSyncRecordName);
    Opener opener(host);

    // Nothing but a plain file is opened, and SQLite is told not to follow a
    // link either (for one planted between this look and its open). Its
    // rollback journal beside the record would be followed, so a link there
    // is refused too.
    platform::HostEntryKind kind = platform::HostEntryKind::kNothing;
    std::string why;
    if (platform::HostEntryAt(host, kind, &why) != platform::DosError::kNone)
        return opener.Trouble(RecordTrouble::kUnusable, why);
    if (kind == platform::HostEntryKind::kNothing && access == RecordAccess::kRead)
        return opener.Trouble(RecordTrouble::kMissing, "there is none");
    if (kind != platform::HostEntryKind::kNothing && kind != platform::HostEntryKind::kFile)
        return opener.Trouble(RecordTrouble::kNotAFile, KindWords(kind));
    for (const char* suffix : {"-journal", "-wal"}) {
        platform::HostEntryKind beside = platform::HostEntryKind::kNothing;
        if (platform::HostEntryAt(host + suffix, beside, &why) != platform::DosError::kNone)
            return opener.Trouble(RecordTrouble::kUnusable, why);
        if (beside != platform::HostEntryKind::kNothing &&
            beside != platform::HostEntryKind::kFile) {
            return opener.Trouble(RecordTrouble::kNotAFile, std::string("its journal ") + host +
                                                                suffix + " " + KindWords(beside));
        }
    }

    // A new record's file is made here, never through a link, and with the
    // system's own reason when it cannot be (SQLite would report the last of
    // its attempts); SQLite then finds it empty and starts it.
    if (kind == platform::HostEntryKind::kNothing) {
        const platform::DosError made = TouchOwnFile(host, &why);
        if (made != platform::DosError::kNone)
            return opener.Trouble(RecordTrouble::kUnusable, "cannot make it: " + why);
    }

    // SQLite itself never creates the file. A reading open still opens for
    // writing where it can, so that SQLite rolls back what an interrupted
    // command left in its journal instead of refusing to read; on read-only
    // media SQLite falls back to reading.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW;
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(platform::HostPathInUtf8(host).c_str(), &raw, flags, nullptr);
    std::unique_ptr<sqlite3, RecordDatabase::Closer> db(raw);
    if (opened != SQLITE_OK) return opener.Failed(db.get(), opened, "cannot open it");
    sqlite3_extended_result_codes(db.get(), 1);
    // Nothing a damaged file holds may change the schema behind SQLite's back.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

    BusyWait wait{busyWait, &notice, {}, 0};
    sqlite3_busy_handler(db.get(), OnBusy, &wait);
    RecordDatabase failure;
    if (access == RecordAccess::kWrite) {
        if (sqlite3_db_readonly(db.get(), "main") == 1) {
            // SQLite fell back to reading: the system says why.
            if (TouchOwnFile(host, &why) == platform::DosError::kNone) why = "read-only";
            return opener.Trouble(RecordTrouble::kUnusable, "cannot be written: " + why);
        }
        // The command's lock, taken before anything is read: two commands on
        // one briefcase never interleave.
        const int begun = sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (begun != SQLITE_OK) {
            if (TroubleOfResult(begun) == RecordTrouble::kBusy) {
                return opener.Trouble(
                    RecordTrouble::kBusy,
                    "another command held it for " + std::to_string(busyWait.count()) + " s");
            }
            return opener.Failed(db.get(), begun, "cannot begin writing it");
        }
    }

    Inspection found;
    if (!opener.Inspect(db.get(), found, &failure)) {
        if (failure.trouble == RecordTrouble::kBusy) {
            return opener.Trouble(
                RecordTrouble::kBusy,
                "another command held it for " + std::to_string(busyWait.count()) + " s");
        }
        return failure;
    }
    RecordDatabase record;
    // A file with nothing in it is what a first command leaves when it
    // stopped before its commit: no record yet.
    const bool empty = !found.anyObject && found.applicationId == 0 && found.version == 0;
    if (found.applicationId != 0 && found.applicationId != kRecordApplicationId) {
        return opener.Trouble(RecordTrouble::kForeign,
                              "another program's database (application id " +
                                  std::to_string(found.applicationId) + ")");
    }
    if (found.applicationId == kRecordApplicationId && found.version > kRecordFormat) {
        return opener.Trouble(RecordTrouble::kNewerFormat,
                              "written by a newer version of briefcase (format " +
                                  std::to_string(found.version) + ", this one knows up to " +
                                  std::to_string(kRecordFormat) + ")");
    }
    if (!found.otherObject.empty()) {
        return opener.Trouble(RecordTrouble::kForeign,
                              "another program's database (it holds " + found.otherObject + ")");
    }
    if (found.version > kRecordFormat) {
        return opener.Trouble(RecordTrouble::kNewerFormat,
                              "written by a newer version of briefcase (format " +
                                  std::to_string(found.version) + ")");
    }
    // Format 1 never set an application id; later formats always do.
    if (found.version < 0 || (found.applicationId == 0 && found.version > 1)) {
        return opener.Trouble(RecordTrouble::kForeign, "not a sync record (format " +
                                                           std::to_string(found.version) +
                                                           " without briefcase's application id)");
    }
    if (empty) {
        if (access == RecordAccess::kRead)
            return opener.Trouble(RecordTrouble::kMissing, "it holds nothing yet");
        const std::string create =
            "PRAGMA application_id = " + std::to_string(kRecordApplicationId) +
            "; PRAGMA user_version = " + std::to_string(kRecordFormat) + "; " + kCreateTables;
        if (!opener.Execute(db.get(), create.c_str(), "cannot start it", &failure)) return failure;
        // The new record is committed at once, so that a full or read-only
        // stick is found now rather than at the command's end, then the
        // command's lock is taken again.
        if (!opener.Execute(db.get(), "COMMIT", "cannot start it", &failure) ||
            !opener.Execute(db.get(), "BEGIN IMMEDIATE", "cannot begin writing it", &failure)) {
            return failure;
        }
        record.created = true;
    } else {
        if (!found.hasCopies)
            return opener.Trouble(RecordTrouble::kDamaged, "it holds no table of copies");
        record.format = found.version == 0 ? 1 : found.version;
        std::vector<std::string> columns;
        if (!opener.Columns(db.get(), columns, &failure)) return failure;
        const std::vector<std::string>& expected =
            record.format == 1 ? kColumnsOfFormat1 : kColumnsOfFormat2;
        if (columns != expected) {
            std::string listed;
            for (const std::string& column : columns)
                listed += (listed.empty() ? "" : ", ") + column;
            return opener.Trouble(RecordTrouble::kDamaged,
                                  "its table of copies has other columns (" + listed +
                                      ") than format " + std::to_string(record.format));
        }
    }
    // The notices end with the open; later waits (a reader in the way of the
    // commit) are bounded the same.
    sqlite3_busy_timeout(db.get(), static_cast<int>(std::min<std::chrono::seconds::rep>(
                                       busyWait.count() * 1000, 1 << 30)));
    record.db = std::move(db);
    return record;
}

std::string RecordAdvice(RecordTrouble trouble, std::string_view dosRoot) {
    const std::optional<platform::ResolvedPath> root = platform::ResolvePath(dosRoot);
    const std::string record = root ? platform::HostJoin(root->host, kSyncRecordName)
                                    : std::string(dosRoot) +
                                          (dosRoot.empty() || dosRoot.back() == '\\' ? "" : "\\") +
                                          kSyncRecordName;
    const std::string moveAside = std::string(platform::HostSeparator() == '\\' ? "move " : "mv ") +
                                  ShellQuoted(record) + " " + ShellQuoted(record + ".bad");
    const std::string startNew =
        "; the next sync then starts a new record and shows every file whose two sides differ "
        "as a conflict, settled by you.";
    switch (trouble) {
        case RecordTrouble::kNone:
            return "";
        case RecordTrouble::kMissing:
            return "This briefcase has no sync record: the next sync starts one and shows every "
                   "file whose two sides differ as a conflict, settled by you.";
        case RecordTrouble::kBusy:
            return "Another briefcase command is using this briefcase: let it finish, then try "
                   "again.";
        case RecordTrouble::kNotAFile:
            return "Something other than a record is in its place. Move it aside (" + moveAside +
                   ")" + startNew;
        case RecordTrouble::kForeign:
            return "That file is not a sync record: it may belong to another program. Move it "
                   "aside (" +
                   moveAside + ")" + startNew;
        case RecordTrouble::kNewerFormat:
            return "Use the newer briefcase that wrote it, or move it aside (" + moveAside + ")" +
                   startNew;
        case RecordTrouble::kDamaged:
            return "The record is damaged and cannot be trusted. Move it aside (" + moveAside +
                   ")" + startNew;
        case RecordTrouble::kUnusable:
            return "Make the briefcase's medium writable or free some space on it, then try "
                   "again.";
    }
    return "";
}

std::chrono::seconds RecordWaitFromEnvironment() {
    const char* text = std::getenv("BRIEFCASE_RECORD_WAIT");
    if (text != nullptr && *text != '\0') {
        char* end = nullptr;
        const long seconds = std::strtol(text, &end, 10);
        if (*end == '\0' && seconds >= 0 && seconds <= 3600) return std::chrono::seconds(seconds);
    }
    return std::chrono::seconds(60);
}

}  // namespace kwdll::sync
