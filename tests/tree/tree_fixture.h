// Shared pieces of the tree tests: an office drive C and a briefcase drive A
// on temporary directories, stamped files, a counting entry allocator that can
// fail on demand, and the current-place check every export must pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "briefcase/tree/entry_allocator.h"
#include "platform/drives.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace treetest {

inline constexpr int kDriveA = 0;
inline constexpr int kDriveC = 2;

// A fixed local moment, so stamps compare the same on every machine.
inline std::time_t Moment(int minute, int second = 0) {
    std::tm parts{};
    parts.tm_year = 2024 - 1900;
    parts.tm_mon = 4;
    parts.tm_mday = 17;
    parts.tm_hour = 10;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

// The current drive and its directory, to check that a call put them back.
struct Place {
    int drive = -1;
    std::optional<std::string> directory;
    friend bool operator==(const Place&, const Place&) = default;
};

inline Place CurrentPlace() {
    const int drive = platform::GetCurrentDrive();
    return {drive, platform::GetCurrentDirectory(drive)};
}

class TreeTest : public testing::Test {
  protected:
    void SetUp() override { kwtest::MakeHostDirs(drives_.HostPath('A', "BRIEFCAS")); }

    // Host path of a DOS-style relative path on a drive.
    std::string Host(char drive, const char* relative) const {
        return drives_.HostPath(drive, relative);
    }
    // Writes a file with its modification time.
    void Write(char drive, const char* relative, std::string_view bytes,
               std::time_t when = Moment(0)) const {
        const std::string host = Host(drive, relative);
        kwtest::WriteHostFile(host, bytes);
        kwtest::SetHostMtime(host, when);
    }
    bool Exists(char drive, const char* relative) const {
        return kwtest::HostExists(Host(drive, relative));
    }

    kwtest::TempDrives drives_{'C', 'A'};
    char root_[96] = "A:\\BRIEFCAS";
};

// Hands out heap memory, counts what is still out, notices a release of
// anything it did not hand out (or handed out already released), and fails
// the allocation numbered failAt (0 = the first) when asked.
class CountingAllocator final : public kwdll::EntryAllocator {
  public:
    explicit CountingAllocator(long failAt = -1) : failAt_(failAt) {
        previous_ = kwdll::SetEntryAllocator(this);
    }
    ~CountingAllocator() override { kwdll::SetEntryAllocator(previous_); }
    CountingAllocator(const CountingAllocator&) = delete;
    CountingAllocator& operator=(const CountingAllocator&) = delete;

    void* Allocate(std::size_t size) noexcept override {
        const long number = attempts_++;
        if (number == failAt_) return nullptr;
        void* block = std::malloc(size);
        if (block != nullptr) live_.insert(block);
        return block;
    }
    void Release(void* block) noexcept override {
        if (live_.erase(block) == 0) {
            ++strayReleases_;  // a double free or a foreign pointer: never free it
            return;
        }
        std::free(block);
    }

    long Attempts() const { return attempts_; }
    std::size_t Live() const { return live_.size(); }
    long StrayReleases() const { return strayReleases_; }

  private:
    long failAt_;
    long attempts_ = 0;
    long strayReleases_ = 0;
    std::set<void*> live_;
    kwdll::EntryAllocator* previous_ = nullptr;
};

}  // namespace treetest
