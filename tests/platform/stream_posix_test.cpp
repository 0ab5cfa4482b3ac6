// Streams on POSIX file kinds and permissions, which Windows has not.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/stream.h"
#include "support/temp_drives.h"

namespace {

using platform::Stream;

// Fixture whose temporary drive C exists only for the test's life; C() turns a path relative to
// that drive into its host path, so a test can make or inspect a file with POSIX calls and open it
// as C:\\name.
class StreamPosixTest : public ::testing::Test {
  protected:
    std::string C(std::string_view relative) const { return drives_.HostPath('C', relative); }
    kwtest::TempDrives drives_{'C'};
};

TEST_F(StreamPosixTest, FifosAreRefusedWithoutWaitingForAWriter) {
    // A FIFO with no writer: a plain open for reading would block, so the test expects Open to
    // return at once with access denied.
    ASSERT_EQ(::mkfifo(C("fifo").c_str(), 0600), 0);
    platform::DosError error = platform::DosError::kNone;
    EXPECT_EQ(Stream::Open("C:\\fifo", "rb", &error), nullptr);
    EXPECT_EQ(error, platform::DosError::kAccessDenied);
}

TEST_F(StreamPosixTest, NewFilesTakeTheUmask) {
    // The umask is set to 022 only around Open and restored before any assertion can return early;
    // the new file is then expected to be 0644.
    const mode_t old = ::umask(022);
    auto stream = Stream::Open("C:\\new.bin", "wb");
    ::umask(old);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->Close(), platform::DosError::kNone);
    struct stat st {};
    ASSERT_EQ(::stat(C("new.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

}  // namespace
