// An office and a briefcase for tests of the real briefcase program: office
// drive C on a temporary folder, briefcase A:\BC on drive A, either a
// temporary folder too or a FAT image mounted through FUSE. The bench keeps,
// for every file it follows, each version it has had on either side, and the
// edits that must never be lost, so that a test asserts the invariant of a
// safe sync rather than one program's exact output:
//
//   - every office file is there, and it and every copy hold one of its known
//     versions (nothing half-written, nothing from another file);
//   - every edit still exists, on at least one side;
//   - no temporary copy (~KW*.TMP) is left anywhere;
//   - a command that said success (exit 0) left every edited file the same
//     on both sides: what was not synced is never reported as done.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/fat_image.h"
#include "support/host_files.h"
#include "support/run_command.h"

namespace synctest {

enum class Medium { kFolder, kFat };

const char* MediumName(Medium medium);
// Names the medium in test parameters.
inline void PrintTo(Medium medium, std::ostream* out) {
    *out << MediumName(medium);
}

// A moment every fixture file carries; edits come later.
inline constexpr std::time_t kMade = 1700000000;

// The bytes of a host file when it is a plain file (links followed); nullopt
// for anything else (missing, a folder, a FIFO: never opened).
std::optional<std::string> ReadPlain(const std::string& path);

// Names of temporary copies (~KW*.TMP, any case) below folder, links not followed.
std::vector<std::string> TemporaryCopies(const std::string& folder);

class Bench {
  public:
    // Skips the test (with the reason) when the medium cannot be had here.
    static std::string Unavailable(Medium medium);

    explicit Bench(Medium medium);
    ~Bench();
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    Medium medium() const { return medium_; }
    const std::string& base() const { return base_; }
    std::string OfficeDir() const { return base_ + "/C"; }
    std::string StickDir() const { return base_ + "/A"; }
    std::string Root() const { return base_ + "/A/BC"; }
    // Host paths of an office file and of its copy, from its path below C:\.
    std::string Office(const std::string& relative) const { return base_ + "/C/" + relative; }
    std::string Copy(const std::string& relative) const { return base_ + "/A/BC/C/" + relative; }
    std::string Record() const { return Root() + "/.briefcase-sync.db"; }
    // C:\W\A.TXT for "W/A.TXT", and its copy A:\BC\C\W\A.TXT.
    static std::string OfficeDos(const std::string& relative);
    static std::string CopyDos(const std::string& relative);

    // briefcase --drive C=... --drive A=... ARGS (output and errors together).
    // environment adds to the program's environment; the program is killed
    // after seconds.
    kwtest::CommandOutcome Run(const std::vector<std::string>& args,
                               std::vector<std::string> environment = {},
                               double seconds = 120) const;
    // The same with the race shim loaded (see edit_on_write.cpp); the shim's
    // log is FiredLog().
    kwtest::CommandOutcome RunWithShim(const std::vector<std::string>& args,
                                       std::vector<std::string> shimSettings,
                                       double seconds = 120) const;
    // Runs the program through these words first (setpriv ..., say).
    void RunThrough(std::vector<std::string> wrapper) { wrapper_ = std::move(wrapper); }
    std::string FiredLog() const { return base_ + "/fired.log"; }
    std::string Fired() const;

    // Makes an office file (a first, known version of it) dated when.
    void Make(const std::string& relative, const std::string& bytes, std::time_t when = kMade);
    // Takes the office tree C:\W out into the briefcase (fails the test unless it worked).
    void TakeOut();
    // Edits one side, as a user would (the file written anew in place): the
    // bytes become a known version and an edit that must never be lost.
    void EditOffice(const std::string& relative, const std::string& bytes, std::time_t when);
    void EditCopy(const std::string& relative, const std::string& bytes, std::time_t when);
    // A version the file may hold after a command without being an edit that
    // must survive (a race's input, say).
    void Known(const std::string& relative, const std::string& bytes);
    // An edit that must survive but that was made while the command ran: the
    // command cannot be asked to have synced it.
    void LateEdit(const std::string& relative, const std::string& bytes);
    // Stops following a file (renamed or removed on purpose by the test).
    void Forget(const std::string& relative) {
        known_.erase(relative);
        edits_.erase(relative);
    }
    // An edit that a later edit of the user's replaced: still a known
    // version, no longer one that must survive.
    void Supersede(const std::string& relative, const std::string& bytes);
    // Only the office side of this file is checked (its copy is not its own).
    void OfficeOnly(const std::string& relative) { officeOnly_.insert(relative); }
    // The copy of this office file goes by another name (another case).
    void CopyIs(const std::string& relative, const std::string& copyRelative) {
        copyAlias_[relative] = copyRelative;
    }
    // Its copy may be gone after the command (a plain return takes it out).
    void CopyMayGo(const std::string& relative) { copyMayGo_.insert(relative); }

    // Checks the invariant (see above) after a command that ended with outcome.
    void ExpectSafe(const kwtest::CommandOutcome& outcome, const std::string& what) const;
    // The same without the exit-code rule. afterKill: a killed command may
    // have left temporary copies (and, on FAT, where a new copy is written
    // under its own name, a part of a new copy) for the next command to clear.
    void ExpectNothingLost(const std::string& what, bool afterKill = false) const;
    // Every file followed, by its path below C:\.
    std::vector<std::string> Followed() const;

  private:
    Medium medium_;
    std::string base_;
    std::unique_ptr<kwtest::FatImage> stick_;
    std::map<std::string, std::set<std::string>> known_;
    std::map<std::string, std::vector<std::string>> edits_;
    std::set<std::string> late_;
    std::set<std::string> officeOnly_;
    std::set<std::string> copyMayGo_;
    std::map<std::string, std::string> copyAlias_;
    std::vector<std::string> wrapper_;
    std::string CopyOf(const std::string& relative) const;
};

}  // namespace synctest
