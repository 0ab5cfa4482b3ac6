/*
 * Checks how the host attribute calls map a file's type, owner write permission, leading dot and
 * any stored DOS attribute record onto one DOS attribute byte, and how a packed date and time set
 * on a host file become its modification time. Each test makes files under a temporary drive C and
 * reads them back through GetHostAttributes. The extended-attribute test skips itself when the
 * file system refuses user attributes.
 */
#include "platform/attributes.h"

#include <gtest/gtest.h>

#include "platform/directory.h"
#include "platform/packed_date.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

using kwtest::TempDrives;
using platform::GetHostAttributes;
using platform::SetHostAttributes;

uint8_t HostAttributes(const std::string& path) {
    // Starting from 0xFF means a call that fails without writing the byte cannot pass for any
    // expected value.
    uint8_t attributes = 0xFF;
    EXPECT_EQ(GetHostAttributes(path, attributes), platform::DosError::kNone) << path;
    return attributes;
}

TEST(HostAttributes, TypeModeAndNameGiveTheNaturalByte) {
    TempDrives drives({'C'});
    const std::string file = drives.HostPath('C', "REPORT.DOC");
    const std::string dotFile = drives.HostPath('C', ".profile");
    const std::string dir = drives.HostPath('C', "WORK");
    const std::string dotDir = drives.HostPath('C', ".cache");
    kwtest::WriteHostFile(file, "x");
    kwtest::WriteHostFile(dotFile, "x");
    kwtest::MakeHostDirs(dir);
    kwtest::MakeHostDirs(dotDir);

    // A plain file carries archive 0x20, a dot name adds hidden 0x02, and a directory is 0x10 with
    // no archive bit.
    EXPECT_EQ(HostAttributes(file), 0x20);
    EXPECT_EQ(HostAttributes(dotFile), 0x22);
    EXPECT_EQ(HostAttributes(dir), 0x10);
    EXPECT_EQ(HostAttributes(dotDir), 0x12);

    kwtest::SetHostWritable(file, false);
    kwtest::SetHostWritable(dir, false);
    // Taking away write permission shows as read-only 0x01, for a directory as well as a file.
    EXPECT_EQ(HostAttributes(file), 0x21);
    EXPECT_EQ(HostAttributes(dir), 0x11);

    uint8_t attributes = 0;
    EXPECT_EQ(GetHostAttributes(drives.HostPath('C', "MISSING"), attributes),
              platform::DosError::kFileNotFound);
}

TEST(HostAttributes, SetReadOnlyTogglesTheOwnerWriteBit) {
    TempDrives drives({'C'});
    const std::string file = drives.HostPath('C', "A.TXT");
    kwtest::WriteHostFile(file, "x");
    // 0x21 clears the write permission and 0x20 gives it back; a missing path reports
    // kFileNotFound.
    ASSERT_EQ(SetHostAttributes(file, 0x21), platform::DosError::kNone);
    EXPECT_EQ(HostAttributes(file), 0x21);
    ASSERT_EQ(SetHostAttributes(file, 0x20), platform::DosError::kNone);
    EXPECT_EQ(HostAttributes(file), 0x20);
    EXPECT_EQ(SetHostAttributes(drives.HostPath('C', "NONE"), 0x20),
              platform::DosError::kFileNotFound);
}

TEST(HostAttributes, DosAttribSuppliesHiddenSystemAndArchive) {
    TempDrives drives({'C'});
    const std::string file = drives.HostPath('C', "PLAIN.TXT");
    const std::string dir = drives.HostPath('C', "SUB");
    const std::string dotFile = drives.HostPath('C', ".shown");
    kwtest::WriteHostFile(file, "x");
    kwtest::WriteHostFile(dotFile, "x");
    kwtest::MakeHostDirs(dir);
    if (!kwtest::HostSupportsUserXattr(file))
        GTEST_SKIP() << "the temporary file system refuses user extended attributes";

    // Written by another tool, in the usual text form.
    ASSERT_TRUE(kwtest::SetHostDosAttrib(file, "0x26"));
    EXPECT_EQ(HostAttributes(file), 0x26);
    ASSERT_TRUE(kwtest::SetHostDosAttrib(dotFile, "0x20"));
    EXPECT_EQ(HostAttributes(dotFile), 0x20) << "a stored record overrides the dot rule";
    ASSERT_TRUE(kwtest::SetHostDosAttrib(dir, "0x30"));
    EXPECT_EQ(HostAttributes(dir), 0x30);
    // Three raw bytes that are not the text form fall back to the natural 0x20.
    ASSERT_TRUE(kwtest::SetHostDosAttrib(file, std::string("\x01\x00\x02", 3)));
    EXPECT_EQ(HostAttributes(file), 0x20) << "a record that is not our text is ignored";

    // Round trip through our own setter, and back to the natural byte.
    ASSERT_EQ(SetHostAttributes(file, 0x27), platform::DosError::kNone);
    EXPECT_EQ(HostAttributes(file), 0x27);
    ASSERT_EQ(SetHostAttributes(file, 0x20), platform::DosError::kNone);
    EXPECT_EQ(HostAttributes(file), 0x20);
    // 0x12 is a hidden directory without the archive bit.
    ASSERT_EQ(SetHostAttributes(dir, 0x12), platform::DosError::kNone);
    EXPECT_EQ(HostAttributes(dir), 0x12);
}

TEST(HostDateTime, SetsModificationTimeAndLeavesAccessTime) {
    // UTC makes the conversion exact: 1999-12-31 23:59:58 UTC is 946684798. DOS time counts
    // seconds in pairs, so 58 survives the round trip through PackTime.
    kwtest::ScopedTimeZone tz("UTC");
    TempDrives drives({'C'});
    const std::string file = drives.HostPath('C', "STAMP.TXT");
    kwtest::WriteHostFile(file, "x");
    kwtest::SetHostMtime(file, 1000000000);
    const uint16_t date = platform::MakePackedDate(1999, 12, 31);
    const uint16_t time = platform::MakePackedTime(23, 59, 58);
    ASSERT_EQ(platform::SetHostDateTime(file, {date, time}), platform::DosError::kNone);
    EXPECT_EQ(kwtest::GetHostMtime(file), 946684798);
    // Only the modification time may change; the access time set earlier stays at 1000000000.
    EXPECT_EQ(kwtest::GetHostAtime(file), 1000000000);
    EXPECT_EQ(platform::PackTime(kwtest::GetHostMtime(file)),
              (platform::PackedDateTime{date, time}));
    EXPECT_EQ(platform::SetHostDateTime(drives.HostPath('C', "NONE"), {date, time}),
              platform::DosError::kFileNotFound);
}

}  // namespace
