// KWDLL_DRIVES, read by the library and handed to platform.
#include "briefcase/drives/drive_variable.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "support/temp_drives.h"

namespace {

// Parses KWDLL_DRIVES and installs the result. Afterwards only Q is mapped, not the C that
// TempDrives had mapped, so the parsed table replaces the whole table rather than adding to it.
TEST(DriveTable, EnvironmentVariableNamesTheTable) {
    kwtest::TempDrives drives({'C'});  // restores the table afterwards
    const char* old = std::getenv("KWDLL_DRIVES");
    // The old value is copied because the pointer from getenv may not stay valid once setenv
    // changes the variable.
    const std::string saved = old != nullptr ? old : "";
    ::setenv("KWDLL_DRIVES", ("q=" + drives.Host('C')).c_str(), 1);
    const std::optional<platform::DriveTable> table = kwdll::DriveTableFromEnvironment();
    ASSERT_TRUE(table.has_value());
    platform::SetDriveTable(*table);
    EXPECT_TRUE(platform::IsDriveMapped('Q' - 'A'));
    EXPECT_FALSE(platform::IsDriveMapped('C' - 'A'));

    ::setenv("KWDLL_DRIVES", "Q=not/absolute", 1);
    std::string error;
    // A host path that is not absolute gives no table, and the reason comes back through the
    // optional error pointer.
    EXPECT_FALSE(kwdll::DriveTableFromEnvironment(&error).has_value());
    EXPECT_FALSE(error.empty()) << "a bad value gives its reason";
    if (old != nullptr)
        ::setenv("KWDLL_DRIVES", saved.c_str(), 1);
    else
        ::unsetenv("KWDLL_DRIVES");
}

}  // namespace
