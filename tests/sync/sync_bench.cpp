/*
 * Builds a two-drive test bench and checks what the briefcase program leaves on it. A temporary
 * base folder holds C (the office) and A (the stick); on the FAT medium, A is a mounted FAT32
 * image. Run starts the program with both drives mapped there and TZ set to UTC. Tests record each
 * followed file's versions through Make, EditOffice, EditCopy, Known and LateEdit, which fill
 * known_ and edits_; TakeOut must come after the Make calls so that every copy exists.
 * ExpectNothingLost and ExpectSafe then read both sides with ReadPlain and compare them against
 * those maps, while officeOnly_, copyMayGo_, copyAlias_ and late_ relax single checks.
 */
#include "sync_bench.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace synctest {

namespace fs = std::filesystem;

namespace {

// FAT32 proper at 1 KiB clusters; room for the larger race files.
constexpr unsigned kStickMegabytes = 72;

// Quotes bytes for failure messages. Up to 60 bytes appear whole; anything longer appears as its
// first 40 bytes plus the full length, so a 1 MiB pattern prints as 40 bytes followed by "(1048576
// bytes)".
std::string Shorten(const std::string& bytes) {
    if (bytes.size() <= 60) return "\"" + bytes + "\"";
    return "\"" + bytes.substr(0, 40) + "...\" (" + std::to_string(bytes.size()) + " bytes)";
}

// An absent side, given as nullopt by ReadPlain, is named rather than quoted, so a missing file is
// never mistaken for an empty one.
std::string Describe(const std::optional<std::string>& bytes) {
    return bytes ? Shorten(*bytes) : "(no plain file)";
}

}  // namespace

const char* MediumName(Medium medium) {
    return medium == Medium::kFat ? "Fat" : "Folder";
}

// stat follows links, so a link to a plain file counts and is read through it. The type check
// comes before the open, so a FIFO is never opened and never blocks. The stream is copied whole in
// binary mode, so an empty file gives an empty string, not nullopt.
std::optional<std::string> ReadPlain(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Walks below folder using the error_code overloads. A folder without permission is skipped; any
// other error ends the walk quietly, returning what was found so far instead of throwing. Links to
// folders are not descended, which is the iterator's default.
std::vector<std::string> TemporaryCopies(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        // Each name is upper-cased byte by byte before matching, so "~kw1.tmp" counts as well as
        // "~KW1.TMP". The cast to unsigned char keeps toupper defined for bytes above 127.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name.starts_with("~KW") && name.ends_with(".TMP")) found.push_back(it->path().string());
    }
    return found;
}

// An empty string means the medium can be used. Only FAT can be missing, and its reason comes from
// FatImage.
std::string Bench::Unavailable(Medium medium) {
    return medium == Medium::kFat ? kwtest::FatImage::Unavailable() : std::string();
}

// Both drive folders are made before any mount, because the FAT image is mounted onto base_/A. A
// failed mount is a non-fatal expectation, so the constructor still finishes and the destructor
// still cleans up.
Bench::Bench(Medium medium) : medium_(medium) {
    base_ = kwtest::MakeHostTempDir("kwsync");
    kwtest::MakeHostDirs(base_ + "/C");
    kwtest::MakeHostDirs(base_ + "/A");
    if (medium_ == Medium::kFat) {
        stick_ = std::make_unique<kwtest::FatImage>(kwtest::FatType::kFat32, kStickMegabytes,
                                                    base_ + "/A");
        EXPECT_TRUE(stick_->Mounted());
    }
}

// The image goes first so that the mount is released before the tree holding its mount point is
// removed.
Bench::~Bench() {
    stick_.reset();
    kwtest::RemoveHostTree(base_);
}

// Swaps slashes for backslashes: "W/A.TXT" gives "C:\W\A.TXT".
std::string Bench::OfficeDos(const std::string& relative) {
    std::string path = "C:\\" + relative;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The briefcase A:\BC keeps a C folder that mirrors drive C, so "W/A.TXT" gives "A:\BC\C\W\A.TXT",
// the DOS form of the host path from Copy.
std::string Bench::CopyDos(const std::string& relative) {
    std::string path = "A:\\BC\\C\\" + relative;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// argv is wrapper_ (empty unless RunThrough was called), then the program with C and A mapped onto
// the bench folders, then args. TZ=UTC0 is appended to the caller's environment so that dates read
// the same on every host; seconds is the deadline after which the program is killed.
kwtest::CommandOutcome Bench::Run(const std::vector<std::string>& args,
                                  std::vector<std::string> environment, double seconds) const {
    std::vector<std::string> argv = wrapper_;
    argv.insert(argv.end(),
                {BRIEFCASE_PATH, "--drive", "C=" + base_ + "/C", "--drive", "A=" + base_ + "/A"});
    argv.insert(argv.end(), args.begin(), args.end());
    environment.push_back("TZ=UTC0");
    return kwtest::RunProgram(argv, environment, seconds);
}

kwtest::CommandOutcome Bench::RunWithShim(const std::vector<std::string>& args,
                                          std::vector<std::string> shimSettings,
                                          double seconds) const {
    // The shim is preloaded and told where to log what it fired; Fired reads that log afterwards.
    shimSettings.push_back(std::string("LD_PRELOAD=") + EDIT_ON_WRITE_PATH);
    shimSettings.push_back("KWTEST_FIRED=" + FiredLog());
    // A sanitized program wants its runtime first; the shim comes before it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // An existing ASAN_OPTIONS value is kept and extended after a colon; an unset or empty one
    // becomes just the single option. For example, unset gives
    // "ASAN_OPTIONS=verify_asan_link_order=0", and "a=1" gives "a=1:verify_asan_link_order=0".
    shimSettings.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                           (asan != nullptr && *asan != '\0' ? ":" : "") +
                           "verify_asan_link_order=0");
    return Run(args, shimSettings, seconds);
}

// A missing log reads as empty, so ExpectFired fails when the shim never fired.
std::string Bench::Fired() const {
    return ReadPlain(FiredLog()).value_or("");
}

// The bytes become a known version but not an edit: an untouched file only has to hold them, not
// keep them alive somewhere.
void Bench::Make(const std::string& relative, const std::string& bytes, std::time_t when) {
    kwtest::WriteHostFile(Office(relative), bytes);
    kwtest::SetHostMtime(Office(relative), when);
    known_[relative].insert(bytes);
}

// Takes out C:\W with add-tree, then asserts that every followed file, except office-only ones,
// has a copy holding one of its versions. An ASSERT here returns only from TakeOut, so the calling
// test body carries on after a fatal failure.
void Bench::TakeOut() {
    const kwtest::CommandOutcome out = Run({"add-tree", "A:\\BC", "C:\\W", "*.*"});
    ASSERT_EQ(out.exitCode, 0) << out.output;
    for (const auto& [relative, versions] : known_) {
        if (officeOnly_.contains(relative)) continue;
        const std::optional<std::string> copy = ReadPlain(CopyOf(relative));
        ASSERT_TRUE(copy && versions.contains(*copy)) << relative << " was not taken out";
    }
}

namespace {
// A file written anew in place, as an editor that saves over the file does;
// on FAT a file is made anew (fusefat keeps a truncated file's old size).
void Rewrite(const std::string& path, const std::string& bytes, std::time_t when) {
    ::unlink(path.c_str());
    // The date is set after the bytes, because writing them moves the modification time to now.
    kwtest::WriteHostFile(path, bytes);
    kwtest::SetHostMtime(path, when);
}
}  // namespace

// Office and stick edits are recorded the same way: the bytes become a known version and an edit
// that ExpectNothingLost wants to find on at least one side.
void Bench::EditOffice(const std::string& relative, const std::string& bytes, std::time_t when) {
    Rewrite(Office(relative), bytes, when);
    known_[relative].insert(bytes);
    edits_[relative].push_back(bytes);
}

void Bench::EditCopy(const std::string& relative, const std::string& bytes, std::time_t when) {
    // The path comes from CopyOf, so an aliased copy is rewritten under whichever of its two names
    // exists.
    Rewrite(CopyOf(relative), bytes, when);
    known_[relative].insert(bytes);
    edits_[relative].push_back(bytes);
}

void Bench::Known(const std::string& relative, const std::string& bytes) {
    known_[relative].insert(bytes);
}

// Counts as a must-survive edit, but late_ makes ExpectSafe skip the file when it compares the two
// sides after exit 0.
void Bench::LateEdit(const std::string& relative, const std::string& bytes) {
    known_[relative].insert(bytes);
    edits_[relative].push_back(bytes);
    late_.insert(relative);
}

std::string Bench::CopyOf(const std::string& relative) const {
    // The copy keeps its first name, or takes the office file's when made anew.
    const auto alias = copyAlias_.find(relative);
    // The office file's own name is used when there is no alias, or when a copy stands under that
    // name; otherwise the alias names the copy. With CopyIs("W/REPORT.DOC", "W/Report.doc"), reads
    // go to BC/C/W/Report.doc until a REPORT.DOC copy appears.
    if (alias == copyAlias_.end() || ReadPlain(Copy(relative))) return Copy(relative);
    return Copy(alias->second);
}

// std::erase removes every equal entry from the must-survive list, while known_ keeps the bytes as
// an allowed version.
void Bench::Supersede(const std::string& relative, const std::string& bytes) {
    std::vector<std::string>& edits = edits_[relative];
    std::erase(edits, bytes);
}

void Bench::ExpectNothingLost(const std::string& what, bool afterKill) const {
    // A large tree reports its first faults, and how many there were.
    constexpr size_t kShown = 12;
    std::vector<std::string> faults;
    const auto fault = [&](const std::string& text) { faults.push_back(text); };
    for (const auto& [relative, versions] : known_) {
        // office is nullopt for a missing or non-plain file. The lstat below separately asks
        // whether anything stands at the path at all, so a FIFO or a link in the office file's
        // place is not reported as gone.
        const std::optional<std::string> office = ReadPlain(Office(relative));
        const bool ownCopy = !officeOnly_.contains(relative);
        const std::optional<std::string> copy =
            ownCopy ? ReadPlain(CopyOf(relative)) : std::nullopt;
        struct stat st {};
        if (::lstat(Office(relative).c_str(), &st) != 0) fault("office " + relative + " is gone");
        if (office && !versions.contains(*office))
            fault("office " + relative + " holds " + Describe(office) + ", none of its versions");
        // Only after a kill on FAT may a copy hold bytes outside its versions (part of a new
        // copy). A missing copy is still a fault unless copyMayGo_ allows it.
        const bool tornAllowed = afterKill && medium_ == Medium::kFat;
        if (ownCopy && copy && !versions.contains(*copy) && !tornAllowed)
            fault("the copy of " + relative + " holds " + Describe(copy) +
                  ", none of its versions");
        if (ownCopy && !copy && !copyMayGo_.contains(relative))
            fault("the copy of " + relative + " is gone");
        const auto edits = edits_.find(relative);
        if (edits == edits_.end()) continue;
        // An edit survives when either side holds exactly its bytes. Comparing an optional with a
        // string is false for nullopt, so a missing side never matches.
        for (const std::string& edit : edits->second) {
            if (office != edit && copy != edit)
                fault("the edit " + Shorten(edit) + " of " + relative + " is lost (office " +
                      Describe(office) + ", copy " + Describe(copy) + ")");
        }
    }
    // A killed run may leave temporaries for the next run to clear, so they count only after a
    // normal end. Both whole drive folders are searched, not just BC.
    if (!afterKill) {
        for (const std::string& folder : {OfficeDir(), StickDir()}) {
            for (const std::string& left : TemporaryCopies(folder))
                fault("a temporary copy is left: " + left);
        }
    }
    // For example, 15 faults give 12 separate failures plus one saying 3 more.
    for (size_t i = 0; i < faults.size() && i < kShown; ++i)
        ADD_FAILURE() << what << ": " << faults[i];
    if (faults.size() > kShown)
        ADD_FAILURE() << what << ": " << faults.size() - kShown << " more faults like these";
}

std::vector<std::string> Bench::Followed() const {
    std::vector<std::string> all;
    // The keys of known_, so they come sorted and each appears once.
    for (const auto& entry : known_) all.push_back(entry.first);
    return all;
}

// A timeout or a signal is a failure, yet the nothing-lost check still runs. The
// same-on-both-sides rule applies only when the command reported success.
void Bench::ExpectSafe(const kwtest::CommandOutcome& outcome, const std::string& what) const {
    EXPECT_FALSE(outcome.timedOut) << what << " did not finish: " << outcome.output;
    EXPECT_EQ(outcome.signal, 0) << what << " died: " << outcome.output;
    ExpectNothingLost(what);
    if (outcome.exitCode != 0) return;
    size_t differing = 0;
    // Only files with an edits_ entry are compared. Skipped are late edits the run could not have
    // seen, office-only files, and files whose copy may go and has gone.
    for (const auto& [relative, edits] : edits_) {
        if (late_.contains(relative) || officeOnly_.contains(relative)) continue;
        const std::optional<std::string> office = ReadPlain(Office(relative));
        const std::optional<std::string> copy = ReadPlain(CopyOf(relative));
        if (copyMayGo_.contains(relative) && !copy) continue;
        // Only the first three differing files print the output, cut to 4000 characters; the count
        // keeps rising after that.
        if (office != copy && ++differing <= 3) {
            ADD_FAILURE() << what << " exited 0, but the edited " << relative
                          << " differs between office " << Describe(office) << " and copy "
                          << Describe(copy) << ":\n"
                          << outcome.output.substr(0, 4000);
        }
    }
    // Up to three differing files add nothing here, since each already failed above; beyond three,
    // one summary failure gives the total.
    EXPECT_LE(differing, 3u) << what << " exited 0 with " << differing << " edited files unsynced";
}

}  // namespace synctest
