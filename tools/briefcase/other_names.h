// Replacing a file that has other names (hard links). Every copy is written to
// a new file and renamed over its target, so the target's name then leads to a
// new file while its other names keep the old bytes, as with every tool that
// writes atomically. The program says so, naming the file and its link count.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "briefcase/sync/write_journal.h"
#include "platform/drives.h"
#include "platform/stream.h"

namespace briefcase_cli {

// A file as it is before a write that may replace it.
class NamesBeforeWrite {
  public:
    // Notes the file's identity when it has more than one name; nothing to
    // note for a missing file or one with a single name.
    explicit NamesBeforeWrite(const std::string& dosPath);

    bool HasOtherNames() const { return names_ > 1; }

    // After the write: when the path now leads to another file than before
    // and the old one had other names, says so on standard error. True when
    // it did.
    bool WarnIfReplaced(const char* command) const;

  private:
    std::string path_;
    std::optional<platform::ResolvedPath> resolved_;
    platform::FileIdentity identity_;
    uint32_t names_ = 0;
};

// A write journal around another (which may be null) that warns for every
// file written that replaced one with other names.
class OtherNamesJournal final : public kwdll::sync::WriteJournal {
  public:
    OtherNamesJournal(kwdll::sync::WriteJournal* inner, const char* command)
        : inner_(inner), command_(command) {}

    bool Starting(const std::string& written, const std::string& target,
                  std::string* error) override;
    void Finished(const std::string& written) override;

  private:
    kwdll::sync::WriteJournal* inner_;
    const char* command_;
    std::map<std::string, NamesBeforeWrite> pending_;  // by the path written
};

}  // namespace briefcase_cli
