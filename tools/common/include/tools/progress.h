// The progress of long work, on standard error, for both programs: on a
// terminal one line redrawn in place a few times a second; off a terminal,
// when asked (--progress), a plain line every few seconds and one at the end,
// so a log shows that the work goes on. Nothing is ever written to standard
// output: scripts read it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tools {

enum class ProgressStyle {
    kNone,
    kRedrawn,     // one line, rewritten in place (a terminal)
    kPlainLines,  // whole lines now and then (a log, a pipe)
};

// The style a command shows: none when quiet; a redrawn line when standard
// error is a terminal; plain lines off one only when asked for.
ProgressStyle ChooseProgressStyle(bool quiet, bool asked);

class Progress {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // label starts each line ("sync", "packing SETUP.EXE"). out is standard
    // error but for tests; clock is the steady clock but for tests.
    Progress(std::string label, ProgressStyle style, std::FILE* out = stderr, Clock clock = {});
    // Finishes.
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool Shown() const { return style_ != ProgressStyle::kNone; }

    // What the work holds in all, when that is known beforehand.
    void SetTotals(std::optional<uint64_t> files, std::optional<uint64_t> bytes);
    void SetFiles(uint64_t done);
    void AddFile(uint64_t bytes = 0);
    void SetBytes(uint64_t done);
    // What is being done right now ("copying A:\BC\C\W\BIG.DOC"); shown last,
    // cut to fit the line.
    void SetNote(std::string note);
    // Starts the clock again: the rate and the time left count from here (a
    // first step, such as planning, is not the work the totals measure).
    void RestartClock();

    // Draws the line when it is due (a redrawn line: at most five times a
    // second; plain lines: every five seconds).
    void Update();
    // Redraws the line every so often while the work gives no news (a long
    // read the caller cannot report on); stopped by Finish.
    void KeepAlive();
    // Takes a redrawn line off the terminal, so that the next message starts
    // on a clean line; the next Update draws it again.
    void Clear();
    // Takes the line away for good; plain lines end with a final one.
    void Finish();

    // The line as it would be drawn now.
    std::string Text() const;

  private:
    using TimePoint = std::chrono::steady_clock::time_point;

    TimePoint Now() const;
    std::string TextAt(TimePoint now) const;
    void DrawLocked(TimePoint now);
    void ClearLocked();

    std::string label_;
    ProgressStyle style_;
    std::FILE* out_;
    Clock clock_;
    TimePoint start_;
    std::optional<TimePoint> lastDraw_;
    std::optional<uint64_t> fileTotal_;
    std::optional<uint64_t> byteTotal_;
    uint64_t files_ = 0;
    uint64_t bytes_ = 0;
    std::string note_;
    bool drawn_ = false;
    bool finished_ = false;

    mutable std::mutex mutex_;
    std::condition_variable stop_;
    std::thread ticker_;
};

// "12.3 MB", "512 bytes": decimal units, as drives are sold.
std::string ByteText(uint64_t bytes);
// "45s", "4m 12s", "1h 03m".
std::string DurationText(std::chrono::seconds duration);

}  // namespace tools
