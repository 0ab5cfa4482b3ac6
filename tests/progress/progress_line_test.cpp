// The shared progress line with a clock the test moves: what it says of
// rate and time left, how often it draws in each style, and that it leaves
// a terminal clean.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "tools/progress.h"

namespace {

using namespace std::chrono_literals;
using tools::Progress;
using tools::ProgressStyle;

// A steady clock that stands still until the test moves it.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    // The lambda keeps this, so the FakeClock must outlive any Progress holding it; each test
    // declares the clock first so it is destroyed last.
    Progress::Clock Get() {
        return [this] { return now; };
    }
};

// Everything the progress wrote, through a real stream.
class Captured {
  public:
    // std::tmpfile gives a real FILE*, so the progress writes through stdio buffering as it would
    // to a terminal or pipe. The file goes away at fclose.
    Captured() : file_(std::tmpfile()) {}
    ~Captured() { std::fclose(file_); }
    std::FILE* file() { return file_; }
    std::string Text() {
        // Flushes before rewinding so buffered output is in the file. Text can be called again
        // later and reads everything from the start.
        std::fflush(file_);
        std::string text;
        std::rewind(file_);
        for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) {
            text.push_back(static_cast<char>(c));
        }
        return text;
    }

  private:
    std::FILE* file_;
};

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    // Each search starts one past the last hit, so overlapping matches are counted too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// Worked numbers: 10,000,000 bytes in 4 s is 2.5 MB/s, and the other 10 MB take 4 s more. 5 files
// in 10 s leave 15 files at 0.5 a second, which is 30 s. 3,500 bytes over 90 s prints as 38
// bytes/s and 2.5% as 2%, so both are cut down rather than rounded. 1 GB in an hour is 277.8 kB/s,
// which leaves 7 GB for 7h. At 500 ms no rate or time left is given.
TEST(ProgressLine, SaysRateAndTimeLeftFromWhatIsKnown) {
    struct Case {
        const char* what;
        std::optional<uint64_t> fileTotal, byteTotal;
        uint64_t files, bytes;
        std::chrono::milliseconds elapsed;
        const char* text;
    };
    const Case cases[] = {
        {"bytes known: left by the byte rate", 10, 20'000'000, 4, 10'000'000, 4000ms,
         "sync: 4/10 files, 10.0 MB of 20.0 MB (50%), 2.5 MB/s, 4s so far, about 4s left"},
        {"only files known: left by the file rate", 20, std::nullopt, 5, 0, 10000ms,
         "sync: 5/20 files, 10s so far, about 30s left"},
        {"nothing known: no estimate", std::nullopt, std::nullopt, 3, 3'500, 90000ms,
         "sync: 3 files, 3.5 kB, 38 bytes/s, 1m 30s so far"},
        {"too early for a rate", 10, 20'000'000, 1, 500'000, 500ms,
         "sync: 1/10 files, 500.0 kB of 20.0 MB (2%), 0s so far"},
        {"hours", std::nullopt, 8'000'000'000, 0, 1'000'000'000, 3600s,
         "sync: 1.0 GB of 8.0 GB (12%), 277.8 kB/s, 1h 00m so far, about 7h 00m left"},
    };
    for (const Case& c : cases) {
        FakeClock clock;
        // kNone draws nothing, so Text is read directly. The clock moves only after the counts are
        // set, so elapsed time runs from construction.
        Progress line("sync", ProgressStyle::kNone, stderr, clock.Get());
        line.SetTotals(c.fileTotal, c.byteTotal);
        line.SetFiles(c.files);
        line.SetBytes(c.bytes);
        clock.now += c.elapsed;
        EXPECT_EQ(line.Text(), c.text) << c.what;
    }
}

// The first Update draws at once. The ten that follow fall within 100 ms and draw nothing.
TEST(ProgressLine, RedrawsInPlaceAtMostFiveTimesASecondAndLeavesACleanLine) {
    FakeClock clock;
    Captured out;
    {
        Progress line("add-tree", ProgressStyle::kRedrawn, out.file(), clock.Get());
        line.AddFile(1000);
        line.Update();  // drawn at once
        for (int i = 0; i < 10; ++i) {
            clock.now += 10ms;
            line.AddFile(1000);
            line.Update();  // all within 200 ms: none drawn
        }
        // 300 ms after the first draw, past the 200 ms spacing, so this Update draws the 11 files.
        clock.now += 200ms;
        line.Update();
        // A message takes the line's place; the line is back under it at once.
        line.Clear();
        line.Clear();  // nothing left to erase
        clock.now += 10ms;
        line.AddFile(1000);
        // Only 10 ms later, yet drawn: after a Clear the line is put back at once. The final
        // erasure in the expected text is written at destruction.
        line.Update();
    }
    const std::string text = out.Text();
    EXPECT_EQ(text,
              "\r\033[Kadd-tree: 1 file, 1.0 kB, 0s so far"
              "\r\033[Kadd-tree: 11 files, 11.0 kB, 0s so far"
              "\r\033[K"
              "\r\033[Kadd-tree: 12 files, 12.0 kB, 0s so far"
              "\r\033[K")
        << text;
}

// Worked numbers: at 500 kB a second a line comes at 5 s (2.5 MB, 7.5 MB left, so 15 s) and at 10
// s. Destruction at 12 s writes the done line with "in 12s" and no estimate.
TEST(ProgressLine, PlainLinesComeEveryFewSecondsAndEndWithATotal) {
    FakeClock clock;
    Captured out;
    {
        Progress line("packing SETUP.EXE", ProgressStyle::kPlainLines, out.file(), clock.Get());
        line.SetTotals(std::nullopt, 10'000'000);
        for (int second = 1; second <= 12; ++second) {
            clock.now += 1s;
            line.SetBytes(second * 500'000);
            line.Update();
        }
    }
    EXPECT_EQ(out.Text(),
              "packing SETUP.EXE: 2.5 MB of 10.0 MB (25%), 500.0 kB/s, 5s so far, about 15s left\n"
              "packing SETUP.EXE: 5.0 MB of 10.0 MB (50%), 500.0 kB/s, 10s so far, about 10s "
              "left\n"
              "packing SETUP.EXE: done: 6.0 MB of 10.0 MB (60%), 500.0 kB/s, in 12s\n");
}

TEST(ProgressLine, ARedrawnLineFitsTheTerminalWithoutCuttingACharacter) {
    FakeClock clock;
    Captured out;
    Progress line("copying", ProgressStyle::kRedrawn, out.file(), clock.Get());
    // 2-byte characters placed so that a cut at 79 bytes would fall inside one.
    std::string note = "xx";
    for (int i = 0; i < 60; ++i) note += "\xC3\xA9";
    line.SetNote(note);
    line.Update();
    line.Finish();
    const std::string text = out.Text();
    // Drops the leading and trailing "\r\033[K", 4 bytes each, leaving only the drawn text.
    const std::string drawn = text.substr(4, text.size() - 8);  // between the erasures
    EXPECT_LE(drawn.size(), 79u);
    // 78 is allowed because a two-byte character that would straddle byte 79 is left out whole.
    EXPECT_GE(drawn.size(), 78u);
    EXPECT_NE(static_cast<unsigned char>(drawn.back()), 0xC3) << "a character was cut";
    // One erasure before the draw and one at Finish: destruction after Finish adds none.
    EXPECT_EQ(Count(text, "\r\033[K"), 2u);
}

// Keep-alive, a file and a minute of time still write nothing in this style.
TEST(ProgressLine, NoStyleWritesNothing) {
    FakeClock clock;
    Captured out;
    {
        Progress line("sync", ProgressStyle::kNone, out.file(), clock.Get());
        line.KeepAlive();
        line.AddFile(10);
        clock.now += 60s;
        line.Update();
    }
    EXPECT_EQ(out.Text(), "");
}

TEST(ProgressLine, KeepAliveRedrawsWhileTheWorkIsSilentButNotAfterAClear) {
    // The real clock: the ticker waits in real time.
    Captured out;
    {
        // Uses the real clock, so this test takes over a second.
        Progress line("status", ProgressStyle::kRedrawn, out.file());
        line.SetNote("reading both sides");
        line.KeepAlive();
        line.Update();
        std::this_thread::sleep_for(700ms);
        line.Clear();
        // At least two draws in 700 ms means the ticker redrew on its own. This count is the
        // baseline for the check after Clear.
        const size_t drawn = Count(out.Text(), "status:");
        EXPECT_GE(drawn, 2u) << "the ticker never redrew";
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(Count(out.Text(), "status:"), drawn) << "redrawn over a cleared line";
    }
    EXPECT_TRUE(out.Text().ends_with("\r\033[K"));
}

// Sizes use steps of 1000. 999,960 would round to 1000.0 kB, so it moves up to 1.0 MB. Durations
// show seconds below a minute, then minutes with padded seconds, then hours with padded minutes
// and no seconds.
TEST(ProgressText, BytesAndDurations) {
    EXPECT_EQ(tools::ByteText(0), "0 bytes");
    EXPECT_EQ(tools::ByteText(1), "1 byte");
    EXPECT_EQ(tools::ByteText(999), "999 bytes");
    EXPECT_EQ(tools::ByteText(1000), "1.0 kB");
    EXPECT_EQ(tools::ByteText(999'960), "1.0 MB");  // never "1000.0 kB"
    EXPECT_EQ(tools::ByteText(5'765'000'000'000), "5.8 TB");
    EXPECT_EQ(tools::DurationText(std::chrono::seconds(59)), "59s");
    EXPECT_EQ(tools::DurationText(std::chrono::seconds(61)), "1m 01s");
    EXPECT_EQ(tools::DurationText(std::chrono::seconds(3 * 3600 + 5 * 60 + 9)), "3h 05m");
}

}  // namespace
