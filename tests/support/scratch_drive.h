// A fresh folder that the DOS model reaches by a DOS path, for the tests that
// run on every system: on POSIX a temporary folder mapped as drive C:, on
// Windows a temporary folder on the drive the test runner maps (T:). Removed
// with what it holds when the fixture goes out of scope.
//
//   ScratchDrive scratch;
//   WriteHostFile(scratch.Host("IN.TXT"), "text");
//   platform::Stream::Open(scratch.Dos("IN.TXT"), "rt");
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kwtest {

class ScratchDrive {
  public:
    ScratchDrive();
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;

    // The DOS path of relative (either '\' or '/' separates) in the folder.
    std::string Dos(std::string_view relative) const;
    // The host path of the same file.
    std::string Host(std::string_view relative) const;

  private:
    std::string dosRoot_;            // without a trailing '\'
    std::string hostRoot_;           // without a trailing separator
    std::shared_ptr<void> cleanup_;  // removes the folder (and drive) when released
};

}  // namespace kwtest
