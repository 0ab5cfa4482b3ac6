#include "briefcase/sync/journal_file.h"

#include "platform/fat_names.h"

#include <algorithm>
#include <optional>

#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/host_entry.h"
#include "platform/host_path.h"

namespace kwdll::sync {

namespace {

// A line is "+\tWRITTEN\tTARGET\n" when a file is begun and "-\tWRITTEN\n"
// when it is finished; in the paths '%', tab, CR and LF are written %XX, so
// that any name fits on one line.
constexpr char kBegun = '+';
constexpr char kEnded = '-';
// Everything before is settled: a line that stands for emptying the journal.
// The journal is only ever appended to, never cut or overwritten: fusefat
// neither shrinks a file nor takes a write over bytes it already holds.
constexpr char kSettled = '=';
// The size past which a settled journal is cut back to nothing.
constexpr size_t kStartOverSize = 64 * 1024;

std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Unescaped(std::string_view text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            plain += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        plain += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return plain;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string_view::npos;
         tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

void Forget(std::vector<JournalFile::Leftover>& entries, std::string_view written) {
    entries.erase(std::remove_if(
                      entries.begin(), entries.end(),
                      [&](const JournalFile::Leftover& entry) { return entry.written == written; }),
                  entries.end());
}

// The entries begun and not finished, in the order begun. Only whole lines
// count: a torn last one was being written when its copy had not begun; a
// line that does not read as an entry is passed over.
std::vector<JournalFile::Leftover> OpenEntries(std::string_view text) {
    std::vector<JournalFile::Leftover> entries;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string_view::npos;
         end = text.find('\n', start)) {
        const std::vector<std::string_view> fields = Fields(text.substr(start, end - start));
        start = end + 1;
        if (fields.front().size() != 1) continue;
        if (fields.front()[0] == kSettled && fields.size() == 1) {
            entries.clear();
        } else if (fields.front()[0] == kBegun && fields.size() == 3) {
            std::optional<std::string> written = Unescaped(fields[1]);
            std::optional<std::string> target = Unescaped(fields[2]);
            if (!written || !target || written->empty()) continue;
            Forget(entries, *written);
            entries.push_back({std::move(*written), std::move(*target)});
        } else if (fields.front()[0] == kEnded && fields.size() == 2) {
            if (const std::optional<std::string> written = Unescaped(fields[1]))
                Forget(entries, *written);
        }
    }
    return entries;
}

std::string BegunLine(const JournalFile::Leftover& entry) {
    return std::string(1, kBegun) + "\t" + Escaped(entry.written) + "\t" + Escaped(entry.target) +
           "\n";
}

std::string Words(platform::DosError error, const std::string& reason) {
    if (!reason.empty()) return reason;
    const char* text = platform::DosErrorText(error);
    return text != nullptr ? text : "failed";
}

}  // namespace

std::unique_ptr<JournalFile> JournalFile::Open(std::string_view dosRoot, std::string* error) {
    platform::DosError rootError = platform::DosError::kNone;
    const std::optional<platform::ResolvedPath> root = platform::ResolvePath(dosRoot, &rootError);
    if (!root) {
        *error = "write journal: the briefcase root " + std::string(dosRoot) +
                 " cannot be reached: " + Words(rootError, "");
        return nullptr;
    }
    const std::string host = platform::HostJoin(root->host, kWriteJournalName);
    platform::FileHandle handle;
    bool created = false;
    std::string reason;
    const platform::DosError opened = platform::OpenOwnFile(host, handle, created, &reason);
    if (opened != platform::DosError::kNone) {
        *error = "write journal " + host + ": " + Words(opened, reason);
        return nullptr;
    }
    std::unique_ptr<JournalFile> journal(new JournalFile(host, handle));
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
        uint32_t count = sizeof buffer;
        const platform::DosError read = platform::NativeRead(handle, buffer, count);
        if (read != platform::DosError::kNone) {
            *error = "write journal " + host + ": " + Words(read, "");
            return nullptr;
        }
        if (count == 0) break;
        text.append(buffer, count);
    }
    journal->leftovers_ = OpenEntries(text);
    // A settled journal grown long starts over, where the file system can
    // shrink a file: FAT through fusefat cannot, and there it only grows, by
    // a line or two for each file written.
    if (journal->leftovers_.empty() && text.size() > kStartOverSize &&
        !platform::OnFatFileSystem(dosRoot) &&
        platform::TruncateOwnFile(handle, 0) == platform::DosError::kNone) {
        text.clear();
    }
    journal->end_ = text.size();
    journal->needsNewline_ = !text.empty() && text.back() != '\n';
    return journal;
}

JournalFile::~JournalFile() {
    platform::NativeClose(handle_);
}

bool JournalFile::Append(const std::string& line, std::string* error) {
    const std::string bytes = needsNewline_ ? "\n" + line : line;
    const platform::DosError written =
        platform::NativeWriteAt(handle_, end_, bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (written != platform::DosError::kNone) {
        *error = "write journal " + host_ + ": " + Words(written, "");
        return false;
    }
    end_ += bytes.size();
    needsNewline_ = false;
    return true;
}

bool JournalFile::Settle(std::string* error) {
    std::string lines(1, kSettled);
    lines += '\n';
    for (const Leftover& entry : leftovers_) lines += BegunLine(entry);
    for (const Leftover& entry : open_) lines += BegunLine(entry);
    return Append(lines, error);
}

bool JournalFile::Starting(const std::string& written, const std::string& target,
                           std::string* error) {
    const Leftover entry{written, target};
    if (!Append(BegunLine(entry), error)) return false;
    Forget(open_, written);
    open_.push_back(entry);
    return true;
}

void JournalFile::Finished(const std::string& written) {
    Forget(open_, written);
    std::string ignored;
    // With nothing open the journal is settled, which also keeps it from
    // growing faster than by a line per file; otherwise the end is noted.
    // Should that line not fit (a full stick), a settling line is tried.
    if (open_.empty() && leftovers_.empty()) {
        Settle(&ignored);
    } else if (!Append(std::string(1, kEnded) + "\t" + Escaped(written) + "\n", &ignored)) {
        Settle(&ignored);
    }
}

std::vector<JournalFile::Leftover> JournalFile::Clean(std::vector<std::string>* problems) {
    // A settled journal is left untouched: no write on the stick for nothing.
    if (leftovers_.empty()) return {};
    std::vector<Leftover> removed;
    std::vector<Leftover> kept;
    for (const Leftover& entry : leftovers_) {
        const std::optional<platform::ResolvedPath> path = platform::ResolvePath(entry.written);
        if (!path || path->lastMissing) continue;
        platform::HostEntryKind kind = platform::HostEntryKind::kNothing;
        std::string reason;
        const platform::DosError looked = platform::HostEntryAt(path->host, kind, &reason);
        if (looked != platform::DosError::kNone) {
            if (problems != nullptr)
                problems->push_back(entry.written + ": " + Words(looked, reason));
            kept.push_back(entry);
            continue;
        }
        if (kind != platform::HostEntryKind::kFile) continue;
        const platform::DosError deleted = platform::DeleteFile(path->dos);
        if (deleted == platform::DosError::kNone) {
            removed.push_back(entry);
        } else {
            if (problems != nullptr) problems->push_back(entry.written + ": " + Words(deleted, ""));
            kept.push_back(entry);
        }
    }
    leftovers_ = std::move(kept);
    std::string error;
    if (!Settle(&error) && problems != nullptr) problems->push_back(error);
    return removed;
}

}  // namespace kwdll::sync
