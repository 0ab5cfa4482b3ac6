// The journal of files being written: every new file a sync or a copy writes
// is named here before its first byte and cleared once it has been renamed
// into place or removed. What a killed process left named is then known to be
// half-written (a temporary beside its target, or, where files are written in
// place, the target itself), so the next command removes it and says so,
// never taking it for an edit.
#pragma once

#include <string>

namespace kwdll::sync {

class WriteJournal {
  public:
    virtual ~WriteJournal() = default;

    // Before the first byte: written is the DOS path the bytes go to (a
    // temporary name beside the target, or the target itself when the file is
    // written in place), target the file it becomes. False, with the reason in
    // *error, when the journal cannot take it: nothing may then be written.
    // A text, not an Outcome: it names the journal and what it met, a
    // sentence the command prints whole rather than a cause of the file's.
    virtual bool Starting(const std::string& written, const std::string& target,
                          std::string* error) = 0;
    // The file named written was renamed into place, or removed.
    virtual void Finished(const std::string& written) = 0;
};

}  // namespace kwdll::sync
