// Host-side helpers for tests: make, read and stamp files and directories
// without going through the code under test. Failures end the test with a
// fatal gtest failure, so a broken fixture never passes silently.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace kwtest {

// Creates or replaces a file with exactly these bytes (parents are created).
void WriteHostFile(const std::string& hostPath, std::string_view bytes);
// The whole content of a file; fails the test when it cannot be read.
std::string ReadHostFile(const std::string& hostPath);
bool HostExists(const std::string& hostPath);
void MakeHostDirs(const std::string& hostPath);
// Sets the modification (and access) time to a POSIX time.
void SetHostMtime(const std::string& hostPath, std::time_t t);
std::time_t GetHostMtime(const std::string& hostPath);
std::time_t GetHostAtime(const std::string& hostPath);
// Sets or clears the owner's write bit.
void SetHostWritable(const std::string& hostPath, bool writable);
// Removes a tree, clearing read-only bits first. Missing paths are fine.
void RemoveHostTree(const std::string& hostPath);
// Makes a fresh, empty directory /tmp/<prefix>-XXXXXX and returns its path.
// Throws when it cannot, which fails the test (and skips its body when called
// from a fixture's SetUp); the caller removes it with RemoveHostTree.
std::string MakeHostTempDir(std::string_view prefix);
// True when the file system takes user extended attributes at this path.
bool HostSupportsUserXattr(const std::string& hostPath);
// Writes user.DOSATTRIB as text, the way other tools store it.
bool SetHostDosAttrib(const std::string& hostPath, std::string_view text);

// A fresh host folder (MakeHostTempDir), removed with everything in it when
// the object goes.
class HostScratchDir {
  public:
    explicit HostScratchDir(std::string_view prefix = "kwtest");
    ~HostScratchDir();
    HostScratchDir(const HostScratchDir&) = delete;
    HostScratchDir& operator=(const HostScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

  private:
    std::string path_;
};

// Sets TZ for the life of the object and restores the previous value.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    bool hadPrevious_ = false;
    std::string previous_;
};

// A reproducible byte pattern of the given size: contents that no two
// offsets of a copy share by accident.
std::string Pattern(size_t size, unsigned seed = 1);

}  // namespace kwtest
