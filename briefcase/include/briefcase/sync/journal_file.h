// The write journal as a file in the briefcase root, beside the record: a
// line naming each file before its first byte is written, and one when it
// has been renamed into place or removed. A line is one plain write, so it
// survives the process being killed (a power cut may tear the last one,
// which is then ignored: its copy had not begun).
//
// Only a command that holds the record's write lock opens it, so one process
// at a time writes it. It is opened without following links: a link or
// anything but a plain file in its place is refused.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "briefcase/sync/write_journal.h"
#include "platform/native_file.h"

namespace kwdll::sync {

// The journal's file name in the briefcase root.
inline constexpr const char* kWriteJournalName = ".briefcase-sync.journal";

class JournalFile final : public WriteJournal {
  public:
    // A file a dead command began and never finished, as DOS paths.
    struct Leftover {
        std::string written;  // where its bytes went (a temporary, or the target itself)
        std::string target;   // the file it was to become
        friend bool operator==(const Leftover&, const Leftover&) = default;
    };

    // Opens (creating when missing) the journal of the briefcase whose root
    // is the DOS path dosRoot, and reads what an earlier command left in it.
    // nullptr, with the reason in *error, when it cannot be used.
    static std::unique_ptr<JournalFile> Open(std::string_view dosRoot, std::string* error);
    ~JournalFile() override;
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // What earlier commands began and never finished, in the order begun.
    std::vector<Leftover> Leftovers() const { return leftovers_; }

    // Removes each leftover that is still there as a plain file (half-written:
    // a temporary, or a target written in place; a folder or link now in its
    // place is not ours and stays), forgets every leftover it removed or found
    // gone, and returns those it removed. One that cannot be removed stays in
    // the journal, with the reason in *problems when given.
    std::vector<Leftover> Clean(std::vector<std::string>* problems = nullptr);

    bool Starting(const std::string& written, const std::string& target,
                  std::string* error) override;
    void Finished(const std::string& written) override;

  private:
    JournalFile(std::string host, platform::FileHandle handle)
        : host_(std::move(host)), handle_(handle) {}
    bool Append(const std::string& line, std::string* error);
    // Settles the journal: appends a line that empties it, then what is
    // still open (nothing when nothing is).
    bool Settle(std::string* error);

    std::string host_;
    platform::FileHandle handle_;
    uint64_t end_ = 0;           // where the next line goes
    bool needsNewline_ = false;  // the last line was torn: the next one starts afresh
    std::vector<Leftover> leftovers_;
    std::vector<Leftover> open_;  // begun by this command and not finished yet
};

}  // namespace kwdll::sync
