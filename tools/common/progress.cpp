#include "tools/progress.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/native_file.h"

namespace tools {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A terminal line is redrawn at most this often, so that drawing never costs
// more than the work; a log gets a line this seldom, so that it stays short.
constexpr milliseconds kRedrawEvery{200};
constexpr milliseconds kPlainEvery{5000};
// A rate needs this much time behind it to mean anything.
constexpr milliseconds kRateAfter{1000};
// A redrawn line longer than the terminal wraps, and the wrapped part is
// never erased: it is kept within the narrowest usual terminal.
constexpr size_t kRedrawnWidth = 79;

std::string Join(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}

// The first bytes of text that fit width, never cutting a UTF-8 sequence.
std::string Fit(const std::string& text, size_t width) {
    if (text.size() <= width) return text;
    size_t end = width;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

ProgressStyle ChooseProgressStyle(bool quiet, bool asked) {
    if (quiet) return ProgressStyle::kNone;
    if (platform::NativeIsTerminal(platform::FileHandle::StandardError()))
        return ProgressStyle::kRedrawn;
    return asked ? ProgressStyle::kPlainLines : ProgressStyle::kNone;
}

std::string ByteText(uint64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static const char* const kUnits[] = {"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000.0;
    size_t unit = 0;
    while (value >= 999.95 && unit + 1 < std::size(kUnits)) {
        value /= 1000.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string DurationText(seconds duration) {
    const long long total = duration.count() < 0 ? 0 : duration.count();
    char text[32];
    if (total < 60) {
        std::snprintf(text, sizeof text, "%llds", total);
    } else if (total < 3600) {
        std::snprintf(text, sizeof text, "%lldm %02llds", total / 60, total % 60);
    } else {
        std::snprintf(text, sizeof text, "%lldh %02lldm", total / 3600, total / 60 % 60);
    }
    return text;
}

Progress::Progress(std::string label, ProgressStyle style, std::FILE* out, Clock clock)
    : label_(std::move(label)), style_(style), out_(out), clock_(std::move(clock)), start_(Now()) {}

Progress::~Progress() {
    Finish();
}

Progress::TimePoint Progress::Now() const {
    return clock_ ? clock_() : std::chrono::steady_clock::now();
}

void Progress::SetTotals(std::optional<uint64_t> files, std::optional<uint64_t> bytes) {
    const std::lock_guard lock(mutex_);
    fileTotal_ = files;
    byteTotal_ = bytes;
}

void Progress::SetFiles(uint64_t done) {
    const std::lock_guard lock(mutex_);
    files_ = done;
}

void Progress::AddFile(uint64_t bytes) {
    const std::lock_guard lock(mutex_);
    ++files_;
    bytes_ += bytes;
}

void Progress::SetBytes(uint64_t done) {
    const std::lock_guard lock(mutex_);
    bytes_ = done;
}

void Progress::SetNote(std::string note) {
    const std::lock_guard lock(mutex_);
    note_ = std::move(note);
}

void Progress::RestartClock() {
    const std::lock_guard lock(mutex_);
    start_ = Now();
}

std::string Progress::Text() const {
    const std::lock_guard lock(mutex_);
    return TextAt(Now());
}

std::string Progress::TextAt(TimePoint now) const {
    const milliseconds elapsed = duration_cast<milliseconds>(now - start_);
    std::vector<std::string> parts;
    if (fileTotal_) {
        parts.push_back(std::to_string(files_) + "/" + std::to_string(*fileTotal_) + " files");
    } else if (files_ != 0) {
        parts.push_back(std::to_string(files_) + (files_ == 1 ? " file" : " files"));
    }
    if (byteTotal_ && *byteTotal_ != 0) {
        const uint64_t percent = bytes_ >= *byteTotal_ ? 100 : bytes_ * 100 / *byteTotal_;
        parts.push_back(ByteText(bytes_) + " of " + ByteText(*byteTotal_) + " (" +
                        std::to_string(percent) + "%)");
    } else if (bytes_ != 0) {
        parts.push_back(ByteText(bytes_));
    }
    double rate = 0;  // bytes a second, over the whole run
    if (elapsed >= kRateAfter) {
        rate = static_cast<double>(bytes_) * 1000.0 / static_cast<double>(elapsed.count());
        if (bytes_ != 0) parts.push_back(ByteText(static_cast<uint64_t>(rate)) + "/s");
    }
    if (finished_) {
        parts.push_back("in " + DurationText(duration_cast<seconds>(elapsed)));
        return label_ + ": done: " + Join(parts);
    }
    parts.push_back(DurationText(duration_cast<seconds>(elapsed)) + " so far");
    // What is left goes as fast as what is done: by bytes where their total is
    // known, else by files.
    std::optional<double> left;
    if (elapsed >= kRateAfter) {
        if (byteTotal_ && *byteTotal_ != 0 && rate > 0) {
            left = static_cast<double>(*byteTotal_ - std::min(bytes_, *byteTotal_)) / rate;
        } else if (fileTotal_ && files_ != 0) {
            left = static_cast<double>(elapsed.count()) / 1000.0 *
                   static_cast<double>(*fileTotal_ - std::min(files_, *fileTotal_)) /
                   static_cast<double>(files_);
        }
    }
    if (left) {
        parts.push_back("about " + DurationText(seconds(static_cast<long long>(*left + 0.5))) +
                        " left");
    }
    std::string text = label_ + ": " + Join(parts);
    if (!note_.empty()) text += ": " + note_;
    return text;
}

void Progress::Update() {
    if (style_ == ProgressStyle::kNone) return;
    const std::lock_guard lock(mutex_);
    if (finished_) return;
    const TimePoint now = Now();
    const milliseconds every = style_ == ProgressStyle::kRedrawn ? kRedrawEvery : kPlainEvery;
    // A redrawn line is back at once after a message took its place (and is
    // there from the start); a plain one comes only once the work is slow.
    const bool due = style_ == ProgressStyle::kRedrawn ? !drawn_ || now - *lastDraw_ >= every
                                                       : now - lastDraw_.value_or(start_) >= every;
    if (!due) return;
    // What the program printed goes out before the line that follows it.
    std::fflush(stdout);
    DrawLocked(now);
}

void Progress::DrawLocked(TimePoint now) {
    lastDraw_ = now;
    if (style_ == ProgressStyle::kRedrawn) {
        std::fprintf(out_, "\r\033[K%s", Fit(TextAt(now), kRedrawnWidth).c_str());
        drawn_ = true;
    } else {
        std::fprintf(out_, "%s\n", TextAt(now).c_str());
    }
    std::fflush(out_);
}

void Progress::KeepAlive() {
    if (style_ == ProgressStyle::kNone || ticker_.joinable()) return;
    ticker_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        const milliseconds every = style_ == ProgressStyle::kRedrawn ? kRedrawEvery : kPlainEvery;
        while (!stop_.wait_for(lock, every, [this] { return finished_; })) {
            // A cleared line stays away until the work draws it again: the
            // caller may be writing its own message right now.
            if (style_ == ProgressStyle::kRedrawn && !drawn_) continue;
            const TimePoint now = Now();
            if (lastDraw_ && now - *lastDraw_ < every) continue;
            DrawLocked(now);
        }
    });
}

void Progress::Clear() {
    const std::lock_guard lock(mutex_);
    ClearLocked();
}

void Progress::ClearLocked() {
    if (!drawn_) return;
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
    drawn_ = false;
}

void Progress::Finish() {
    {
        const std::lock_guard lock(mutex_);
        if (finished_) return;
        finished_ = true;
    }
    stop_.notify_all();
    if (ticker_.joinable()) ticker_.join();
    const std::lock_guard lock(mutex_);
    if (style_ == ProgressStyle::kRedrawn) {
        ClearLocked();
    } else if (style_ == ProgressStyle::kPlainLines) {
        std::fprintf(out_, "%s\n", TextAt(Now()).c_str());
        std::fflush(out_);
    }
}

}  // namespace tools
