// KWDLL_DRIVES, read by the library and handed to platform.
#include "briefcase/drive_variable.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "support/temp_drives.h"

namespace {

TEST(DriveTable, EnvironmentVariableIsReadOnReload) {
    kwtest::TempDrives drives({'C'});  // restores the table afterwards
    const char* old = std::getenv("KWDLL_DRIVES");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("KWDLL_DRIVES", ("q=" + drives.Host('C')).c_str(), 1);
    EXPECT_TRUE(kwdll::ReloadDriveTableFromEnvironment());
    EXPECT_TRUE(platform::IsDriveMapped('Q' - 'A'));
    EXPECT_FALSE(platform::IsDriveMapped('C' - 'A'));

    ::setenv("KWDLL_DRIVES", "Q=not/absolute", 1);
    std::string error;
    EXPECT_FALSE(kwdll::ReloadDriveTableFromEnvironment(&error));
    EXPECT_TRUE(platform::IsDriveMapped('Q' - 'A')) << "a bad value leaves the table alone";
    if (old != nullptr)
        ::setenv("KWDLL_DRIVES", saved.c_str(), 1);
    else
        ::unsetenv("KWDLL_DRIVES");
}

}  // namespace
