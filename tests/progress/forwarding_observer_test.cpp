// The program's stacked observers: one in front passes on every event it does
// not handle, with its arguments, and gives the place back when it goes.
#include "forwarding_observer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The observer at the bottom of a stack: writes down what reaches it.
class EventLog final : public kwdll::ProgressObserver {
  public:
    // Every event RaiseEveryEvent raises becomes one string here, so a test compares the whole
    // sequence that reached the bottom against kEveryEvent.
    void OnFileBytes(const char* path, uint64_t done, uint64_t total) override {
        Log("bytes " + std::string(path) + " " + std::to_string(done) + "/" +
            std::to_string(total));
    }
    void OnTreeFile(const char* officePath, uint64_t size, const kwdll::Outcome& outcome) override {
        Log("tree " + std::string(officePath) + " " + std::to_string(size) + " " +
            std::to_string(kwdll::StatusCode(outcome)));
    }
    void OnSkippedDirectory(const char* path, const platform::Cause& cause) override {
        Log("skipped " + std::string(path) + " " + std::to_string(cause.system));
    }
    void OnUnnamableEntry(const char* directory, const char* hostName) override {
        Log("unnamable " + std::string(directory) + " " + hostName);
    }
    void OnReservedEntry(const char* directory, const char* name) override {
        Log("reserved " + std::string(directory) + " " + name);
    }
    // Returns allowNewFile, so the test decides the answer that must come back up through every
    // forwarder above.
    bool OnNewFile(const char* written, const char* target) override {
        Log("new " + std::string(written) + " " + target);
        return allowNewFile;
    }
    void OnNewFileEnded(const char* written) override { Log("ended " + std::string(written)); }
    void OnCopyMade(const char* officePath, const char* copyPath,
                    const kwdll::CopyFacts& facts) override {
        Log("made " + std::string(officePath) + " " + copyPath + " " + std::to_string(facts.hash));
    }

    // Public, so the test can refuse new files and clear events between two raisings.
    bool allowNewFile = true;
    std::vector<std::string> events;

  private:
    void Log(std::string event) { events.push_back(std::move(event)); }
};

// Handles nothing itself.
class PassOn final : public briefcase_cli::ForwardingObserver {};

// Handles the copies it is told of, and passes them on as well.
class CopyCounter final : public briefcase_cli::ForwardingObserver {
  public:
    // Counts first and then calls the base, so the event still reaches the observer below. Without
    // the base call the "made" line would be missing from the log.
    void OnCopyMade(const char* officePath, const char* copyPath,
                    const kwdll::CopyFacts& facts) override {
        ++copies;
        ForwardingObserver::OnCopyMade(officePath, copyPath, facts);
    }
    int copies = 0;
};

// Raises every event once through whatever observer the library has now.
bool RaiseEveryEvent() {
    // Read again on each call, so events start at whichever observer is in front at that moment.
    kwdll::ProgressObserver* observer = kwdll::GetProgressObserver();
    observer->OnFileBytes("C:\\A.TXT", 5, 9);
    observer->OnTreeFile("C:\\A.TXT", 9, kwdll::Outcome(kwdll::Status::kIdentical));
    observer->OnSkippedDirectory("C:\\DEEP",
                                 platform::Cause(platform::DosError::kAccessDenied, 13));
    observer->OnUnnamableEntry("C:\\D", "a:b");
    observer->OnReservedEntry("C:\\D", "KW000001.TMP");
    const bool allowed = observer->OnNewFile("B:\\KW000002.TMP", "B:\\A.TXT");
    observer->OnNewFileEnded("B:\\KW000002.TMP");
    // The hash 42 shows up as the last number of the "made" line.
    kwdll::CopyFacts facts;
    facts.hash = 42;
    observer->OnCopyMade("C:\\A.TXT", "B:\\A.TXT", facts);
    return allowed;
}

// One entry per event, in the order RaiseEveryEvent raises them; the status number comes from
// StatusCode rather than being written out.
const std::vector<std::string> kEveryEvent = {
    "bytes C:\\A.TXT 5/9",
    "tree C:\\A.TXT 9 " + std::to_string(kwdll::StatusCode(kwdll::Status::kIdentical)),
    "skipped C:\\DEEP 13",
    "unnamable C:\\D a:b",
    "reserved C:\\D KW000001.TMP",
    "new B:\\KW000002.TMP B:\\A.TXT",
    "ended B:\\KW000002.TMP",
    "made C:\\A.TXT B:\\A.TXT 42",
};

// SetProgressObserver hands back the previous observer, kept in before and restored at the end, so
// other tests find the library as it was.
TEST(ForwardingObserver, StackPassesEveryEventDownAndUnwindsInOrder) {
    EventLog log;
    kwdll::ProgressObserver* const before = kwdll::SetProgressObserver(&log);
    {
        CopyCounter counter;
        {
            PassOn front;
            // Building a forwarder puts it in front: here front sits over counter, which sits over
            // log.
            EXPECT_EQ(kwdll::GetProgressObserver(), &front);
            EXPECT_TRUE(RaiseEveryEvent());
            // The events went from front through counter to log unchanged, and counter saw the one
            // copy.
            EXPECT_EQ(log.events, kEveryEvent);
            EXPECT_EQ(counter.copies, 1);

            // The bottom's refusal of a new file is the answer of the stack.
            log.allowNewFile = false;
            log.events.clear();
            EXPECT_FALSE(RaiseEveryEvent());
            EXPECT_EQ(log.events, kEveryEvent);
            // counter keeps counting across both raisings; the refusal changes only what OnNewFile
            // returns.
            EXPECT_EQ(counter.copies, 2);
        }
        // Destroying front gave the place back to the observer it covered.
        EXPECT_EQ(kwdll::GetProgressObserver(), &counter);
    }
    EXPECT_EQ(kwdll::GetProgressObserver(), &log);
    kwdll::SetProgressObserver(before);
}

// Nothing is installed beneath the forwarder here, so there is no observer to forward to or to
// answer.
TEST(ForwardingObserver, AloneItAllowsNewFilesAndLeavesNoObserver) {
    kwdll::ProgressObserver* const before = kwdll::SetProgressObserver(nullptr);
    {
        CopyCounter alone;
        // With no observer below, OnNewFile answers true and the other events go nowhere without
        // failing.
        EXPECT_TRUE(RaiseEveryEvent());
        EXPECT_EQ(alone.copies, 1);
    }
    // On destruction the forwarder restores the null it found.
    EXPECT_EQ(kwdll::GetProgressObserver(), nullptr);
    kwdll::SetProgressObserver(before);
}

}  // namespace
