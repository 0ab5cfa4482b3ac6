// Kills at random moments: sync, add-tree and return over a tree of a few
// thousand small files (fewer on a FAT stick, which FUSE makes slow), each
// killed again and again after a random delay (a fixed seed, so a failure
// repeats), then run to the end. After every kill nothing may be lost: every
// office file holds one of its versions, no copy is gone, no edit overwritten;
// after the last run nothing is half-written or left over either, and every
// edit that is not a conflict has gone across.
#include <time.h>
#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sync_bench.h"

namespace {

using synctest::Bench;
using synctest::kMade;
using synctest::Medium;
using synctest::ReadPlain;

constexpr int kKills = 20;

size_t FileCount(Medium medium) {
    return medium == Medium::kFat ? 300 : 2500;
}

std::string Name(size_t i) {
    return "W/D" + std::to_string(i % 16) + "/F" + std::to_string(i) + ".TXT";
}

// Small, and distinct for every file and version.
std::string Version(size_t i, const char* what) {
    return std::string(what) + " " + std::to_string(i) + "\n" +
           kwtest::Pattern(100 + (i * 37) % 900, static_cast<unsigned>(i));
}

double Seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class KillAtRandom : public testing::TestWithParam<Medium> {
  protected:
    void SetUp() override {
        if (const std::string why = Bench::Unavailable(GetParam()); !why.empty())
            GTEST_SKIP() << why;
        bench_ = std::make_unique<Bench>(GetParam());
        count_ = FileCount(GetParam());
        for (size_t i = 0; i < count_; ++i) bench_->Make(Name(i), Version(i, "first"));
    }

    // Runs args kKills times, each killed after a random part of the time one
    // whole run is expected to take (the planning alone, at least), checking
    // the invariant after each kill; then once to the end, whose outcome is
    // returned. The list of arguments is made again before each run.
    kwtest::CommandOutcome KillRepeatedly(const std::function<std::vector<std::string>()>& args,
                                          double wholeRun) {
        std::mt19937 random(20241217);
        std::uniform_real_distribution<double> share(0.0, 1.0);
        int killed = 0;
        int round = 0;
        for (; round < kKills; ++round) {
            const double delay = 0.005 + share(random) * wholeRun;
            const double start = Seconds();
            const kwtest::CommandOutcome run = bench_->Run(args(), {}, delay);
            if (!run.timedOut) {
                // It ended first: nothing to check beyond the end, and what is
                // left takes no longer than that run did (on a loaded machine
                // the estimate can be far off).
                wholeRun = std::min(wholeRun, 0.8 * (Seconds() - start));
                continue;
            }
            ++killed;
            bench_->ExpectNothingLost(
                "kill " + std::to_string(round) + " after " + std::to_string(delay) + " s", true);
            if (HasFailure()) break;  // one kill's faults say it; the rest would repeat them
        }
        // A run that ends leaves less to do for the next: at least one kill
        // must have landed for the test to have tested anything.
        if (round == kKills) {
            EXPECT_GE(killed, 1) << "no run was killed before it ended";
        }
        std::printf("%d of %d runs killed (delays up to %.3f s)\n", killed, round, wholeRun);
        // Well inside ctest's limit for the whole case (300 s), so that a run
        // that hangs is reported here, with its output, and the stick unmounted.
        return bench_->Run(args(), {}, 150);
    }

    // How long one run of args takes on this machine, from a run that
    // changes nothing (a dry run, or one with nothing to do).
    double Timed(const std::vector<std::string>& args) {
        const double start = Seconds();
        const kwtest::CommandOutcome run = bench_->Run(args);
        EXPECT_FALSE(run.timedOut) << run.output;
        return Seconds() - start;
    }

    std::unique_ptr<Bench> bench_;
    size_t count_ = 0;
};

TEST_P(KillAtRandom, Sync) {
    bench_->TakeOut();
    // A tenth edited in the office, a tenth on the stick, a tenth on both.
    for (size_t i = 0; i < count_; ++i) {
        switch (i % 10) {
            case 1:
                bench_->EditOffice(Name(i), Version(i, "office"), kMade + 100);
                break;
            case 2:
                bench_->EditCopy(Name(i), Version(i, "stick"), kMade + 100);
                break;
            case 3:
                bench_->EditOffice(Name(i), Version(i, "office"), kMade + 100);
                bench_->EditCopy(Name(i), Version(i, "stick"), kMade + 200);
                break;
        }
    }
    const std::vector<std::string> sync = {"sync", "A:\\BC"};
    // Writing a fifth of the files costs more than planning them: three dry runs' time.
    const double whole = 3 * Timed({"sync", "--dry-run", "A:\\BC"});
    const kwtest::CommandOutcome last = KillRepeatedly([&] { return sync; }, whole);
    bench_->ExpectSafe(last, "the sync to the end");
    EXPECT_EQ(last.exitCode, 1) << "conflicts remain:\n" << last.output.substr(0, 2000);
    for (size_t i = 0; i < count_ && !HasFailure(); ++i) {
        const std::string name = Name(i);
        const std::optional<std::string> office = ReadPlain(bench_->Office(name));
        const std::optional<std::string> copy = ReadPlain(bench_->Copy(name));
        switch (i % 10) {
            case 1:
                EXPECT_EQ(copy, Version(i, "office")) << name << " was not refreshed";
                break;
            case 2:
                EXPECT_EQ(office, Version(i, "stick")) << name << " was not returned";
                break;
            case 3:
                EXPECT_EQ(office, Version(i, "office")) << name << ": a conflict was written";
                EXPECT_EQ(copy, Version(i, "stick")) << name << ": a conflict was written";
                break;
            default:
                EXPECT_EQ(office, copy) << name;
        }
    }
}

TEST_P(KillAtRandom, AddTree) {
    for (size_t i = 0; i < count_; ++i) bench_->CopyMayGo(Name(i));
    const std::vector<std::string> addTree = {"add-tree", "A:\\BC", "C:\\W", "*.*"};
    // Copying every file costs about what comparing them all with their
    // copies does; the comparison is timed on a scratch briefcase.
    double whole = 0;
    {
        const std::vector<std::string> scratch = {"add-tree", "A:\\SCRATCH", "C:\\W", "*.*"};
        whole = Timed(scratch);
        std::filesystem::remove_all(bench_->StickDir() + "/SCRATCH");
    }
    kwtest::CommandOutcome last = KillRepeatedly([&] { return addTree; }, whole);
    bench_->ExpectSafe(last, "add-tree to the end");
    // Clearing what a kill left may be reported as a failure once; not twice.
    if (last.exitCode != 0) last = bench_->Run(addTree);
    EXPECT_EQ(last.exitCode, 0) << last.output.substr(0, 2000);
    for (size_t i = 0; i < count_ && !HasFailure(); ++i) {
        EXPECT_EQ(ReadPlain(bench_->Copy(Name(i))), Version(i, "first")) << Name(i);
    }
    // What the kills left is settled: the sync that follows finds nothing to do.
    const kwtest::CommandOutcome sync = bench_->Run({"sync", "A:\\BC"});
    bench_->ExpectSafe(sync, "sync after add-tree");
    EXPECT_EQ(sync.exitCode, 0) << sync.output.substr(0, 2000);
}

TEST_P(KillAtRandom, Return) {
    bench_->TakeOut();
    // Half the copies edited on the stick, a tenth of those with an office
    // edit too (a conflict: never returned).
    for (size_t i = 0; i < count_; ++i) {
        bench_->CopyMayGo(Name(i));
        if (i % 2 == 0) bench_->EditCopy(Name(i), Version(i, "stick"), kMade + 200);
        if (i % 10 == 4) bench_->EditOffice(Name(i), Version(i, "office"), kMade + 100);
    }
    const auto remaining = [&] {
        std::vector<std::string> args = {"return", "A:\\BC"};
        for (size_t i = 0; i < count_; ++i) {
            if (ReadPlain(bench_->Copy(Name(i)))) args.push_back(Bench::CopyDos(Name(i)));
        }
        return args;
    };
    const double whole = 2 * Timed({"status", "A:\\BC"});
    const kwtest::CommandOutcome last = KillRepeatedly(remaining, whole);
    bench_->ExpectSafe(last, "return to the end");
    EXPECT_EQ(last.exitCode, 1) << "conflicts remain:\n" << last.output.substr(0, 2000);
    for (size_t i = 0; i < count_ && !HasFailure(); ++i) {
        const std::optional<std::string> office = ReadPlain(bench_->Office(Name(i)));
        const std::optional<std::string> copy = ReadPlain(bench_->Copy(Name(i)));
        if (i % 10 == 4) {
            EXPECT_EQ(office, Version(i, "office")) << Name(i) << ": a conflict was returned";
            EXPECT_EQ(copy, Version(i, "stick")) << Name(i) << ": a conflict was returned";
        } else {
            EXPECT_EQ(office, Version(i, i % 2 == 0 ? "stick" : "first")) << Name(i);
            EXPECT_FALSE(copy.has_value()) << Name(i) << " was not returned";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OnBoth, KillAtRandom, testing::Values(Medium::kFolder, Medium::kFat),
                         [](const testing::TestParamInfo<Medium>& param) {
                             return synctest::MediumName(param.param);
                         });

}  // namespace
