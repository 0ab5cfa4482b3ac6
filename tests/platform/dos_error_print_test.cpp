#include <gtest/gtest.h>

#include "platform/dos_error.h"

namespace {

// Failure messages name a DOS error; a number without a name still shows.
TEST(DosErrorPrint, NameAndNumber) {
    const struct {
        platform::DosError error;
        const char* printed;
    } cases[] = {
        {platform::DosError::kNone, "kNone (0)"},
        {platform::DosError::kFileNotFound, "kFileNotFound (2)"},
        {platform::DosError::kInvalidParameter, "kInvalidParameter (87)"},
        {static_cast<platform::DosError>(99), "unnamed (99)"},
    };
    for (const auto& c : cases) EXPECT_EQ(testing::PrintToString(c.error), c.printed);
}

}  // namespace
