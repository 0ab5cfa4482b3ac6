// Shared pieces of the transfer tests: an office drive C and a briefcase drive
// A on temporary directories, UTC packed stamps, and a child process with a
// file-size limit that plays the part of a full disk.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "briefcase/common/progress_observer.h"
#include "platform/packed_date.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace transfer_test {

struct Stamp {
    unsigned year, month, day, hour, minute, second;
    platform::PackedDateTime Packed() const {
        return {platform::MakePackedDate(year, month, day),
                platform::MakePackedTime(hour, minute, second)};
    }
};

inline constexpr Stamp kMonday{2024, 3, 4, 10, 0, 0};
inline constexpr Stamp kTuesday{2024, 3, 5, 9, 0, 0};

class TransferTest : public testing::Test {
  protected:
    // Packed stamps are local time: pin the zone so every stamp exists.
    kwtest::ScopedTimeZone zone_{"UTC0"};
    kwtest::TempDrives drives_{'C', 'A'};

    std::string Office(const char* relative) const { return drives_.HostPath('C', relative); }
    std::string Case(const char* relative) const { return drives_.HostPath('A', relative); }

    // Writes a host file and gives it a packed stamp.
    void Put(const std::string& host, const std::string& bytes, Stamp stamp) const {
        kwtest::WriteHostFile(host, bytes);
        SetStamp(host, stamp);
    }
    static void SetStamp(const std::string& host, Stamp stamp) {
        kwtest::SetHostMtime(host, platform::UnpackTime(stamp.Packed()));
    }
    static platform::PackedDateTime StampOf(const std::string& host) {
        return platform::PackTime(kwtest::GetHostMtime(host));
    }
};

// Runs body in a child process whose files may not grow past limit bytes
// (SIGXFSZ ignored, so writes fail with EFBIG as on a full disk) and returns
// the child's exit code, body's result; -1 when the child did not exit.
int RunWithFileSizeLimit(uint64_t limit, const std::function<int()>& body);

// Runs an action once, the first time a copy or verification reports bytes.
class OnFirstBytes : public kwdll::ProgressObserver {
  public:
    explicit OnFirstBytes(std::function<void()> action) : action_(std::move(action)) {
        previous_ = kwdll::SetProgressObserver(this);
    }
    ~OnFirstBytes() override { kwdll::SetProgressObserver(previous_); }
    void OnFileBytes(const char*, uint64_t, uint64_t) override {
        if (action_) std::exchange(action_, nullptr)();
    }

  private:
    std::function<void()> action_;
    kwdll::ProgressObserver* previous_ = nullptr;
};

// The temporary files of unfinished copies left in a host folder.
std::vector<std::string> Leftovers(const std::string& hostFolder);

using kwtest::Pattern;

}  // namespace transfer_test
