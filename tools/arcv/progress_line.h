// A one-line progress display on standard error, drawn only when standard
// error is a terminal, so logs and pipes get no control characters.
#pragma once

#include <cstdint>
#include <string>

namespace arcv {

class ProgressLine {
  public:
    explicit ProgressLine(std::string label);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Update(uint64_t done, uint64_t total);

  private:
    std::string label_;
    bool enabled_;
    bool drawn_ = false;
    int lastPercent_ = -1;
};

}  // namespace arcv
