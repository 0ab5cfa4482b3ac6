// The names a FAT file system cannot hold, and the words for each fault.
#include <gtest/gtest.h>

#include <string>

#include "platform/cause.h"
#include "platform/fat_names.h"

namespace {

using platform::FatNameFault;
using platform::FatNameProblem;
using platform::FatNameProblemOf;

// Each case pairs a name with the single problem expected: an empty FatNameProblem for a name FAT
// can hold, or else the fault and, for a bad character, that character in held. Device names count
// only as the whole base before the first dot, in any case, and only COM1 to COM9 and LPT1 to
// LPT9. " both. " reports just its leading space, so one fault is given even when a name has
// several.
TEST(FatNames, EachFaultIsFoundAndOrdinaryNamesPass) {
    const struct {
        std::string name;
        FatNameProblem problem;
    } cases[] = {
        // Names FAT holds as they are.
        {"REPORT.DOC", {}},
        {"Mixed Case Name.txt", {}},
        {".hidden", {}},
        {"a b", {}},
        {"archive.tar.gz", {}},
        {"~KW12345.TMP", {}},
        {"CONFIG.SYS", {}},  // starts like a device, is none
        {"COM0", {}},        // COM1 to COM9 only
        {"COM10", {}},
        {"LPT", {}},
        {"NULL.TXT", {}},
        {"x.CON", {}},  // a device name only as the base
        {".", {}},
        {"..", {}},
        {"caf\xc3\xa9.txt", {}},  // bytes above 0x7F are long-name text
        // Spaces and dots FAT drops or cannot begin with.
        {" lead.txt", {FatNameFault::kLeadingSpace}},
        {" ", {FatNameFault::kLeadingSpace}},
        {"trail.txt ", {FatNameFault::kTrailingSpace}},
        {"dot.", {FatNameFault::kTrailingDot}},
        {"dots...", {FatNameFault::kTrailingDot}},
        {" both. ", {FatNameFault::kLeadingSpace}},
        // Characters no FAT name holds.
        {"a*b", {FatNameFault::kForbiddenCharacter, '*'}},
        {"a?b", {FatNameFault::kForbiddenCharacter, '?'}},
        {"a\"b", {FatNameFault::kForbiddenCharacter, '"'}},
        {"a<b", {FatNameFault::kForbiddenCharacter, '<'}},
        {"a>b", {FatNameFault::kForbiddenCharacter, '>'}},
        {"a|b", {FatNameFault::kForbiddenCharacter, '|'}},
        {"a:b", {FatNameFault::kForbiddenCharacter, ':'}},
        {std::string("tab\there"), {FatNameFault::kControlCharacter, '\t'}},
        {std::string("nl\n"), {FatNameFault::kControlCharacter, '\n'}},
        {std::string("x\x1f"), {FatNameFault::kControlCharacter, '\x1f'}},
        // The device names, in any case, with or without an extension.
        {"CON", {FatNameFault::kDeviceName}},
        {"prn", {FatNameFault::kDeviceName}},
        {"Aux.txt", {FatNameFault::kDeviceName}},
        {"NUL.tar.gz", {FatNameFault::kDeviceName}},
        {"com1", {FatNameFault::kDeviceName}},
        {"COM9.LOG", {FatNameFault::kDeviceName}},
        {"lpt1", {FatNameFault::kDeviceName}},
        {"LPT9.doc", {FatNameFault::kDeviceName}},
    };
    for (const auto& c : cases) {
        const FatNameProblem found = FatNameProblemOf(c.name);
        // A mismatch prints the name in quotes so leading and trailing spaces show.
        EXPECT_EQ(found.fault, c.problem.fault) << '"' << c.name << '"';
        EXPECT_EQ(found.held, c.problem.held) << '"' << c.name << '"';
        // The problem converts to true exactly when it carries a fault.
        EXPECT_EQ(static_cast<bool>(found), c.problem.fault != FatNameFault::kNone) << c.name;
    }
}

TEST(FatNames, TheReasonNamesTheFaultAndWhoseNameItIs) {
    // Each text names the fault and ends with the same reason.
    EXPECT_EQ(platform::FatNameText(FatNameProblemOf(" lead.txt")),
              "its name has a leading space, which a FAT stick cannot hold");
    // Passing true words it as the folder's name instead of the item's own.
    EXPECT_EQ(platform::FatNameText(FatNameProblemOf(" SUB"), true),
              "its folder's name has a leading space, which a FAT stick cannot hold");
    EXPECT_EQ(platform::FatNameText(FatNameProblemOf("a*b")),
              "its name holds '*', which a FAT stick cannot hold");
    // A control character is shown as two hex digits, 0x07 for the bell.
    EXPECT_EQ(platform::FatNameText(FatNameProblemOf("bell\x07")),
              "its name holds the control character 0x07, which a FAT stick cannot hold");
    // "aux.c" is AUX with an extension, and the device wording lists every device name.
    EXPECT_EQ(platform::FatNameText(FatNameProblemOf("aux.c")),
              "its name is a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9), which a FAT "
              "stick cannot hold");
    // No fault gives empty text.
    EXPECT_EQ(platform::FatNameText({}), "");

    // Through a cause, as the library hands it on.
    platform::Cause cause{platform::DosError::kPathNotFound, 0, platform::Refusal::kFatName};
    // For a kFatName refusal the text comes from the fatName problem held in the cause, not from
    // kPathNotFound.
    cause.fatName = FatNameProblemOf("dot.");
    EXPECT_EQ(platform::CauseText(cause),
              "its name has a trailing dot, which a FAT stick cannot hold");
}

// The words a cause gives: the refusal's, else the system's, else DOS's.
TEST(Causes, TextComesFromTheMostPreciseWordGiven) {
    using platform::Cause;
    using platform::DosError;
    using platform::FileKind;
    using platform::Refusal;
    // A Cause is built from a DOS error, a host system error number, a refusal and a file kind, in
    // that order.
    const struct {
        Cause cause;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{DosError::kAccessDenied, 0, Refusal::kNotPlainFile, FileKind::kFifo},
         "not a plain file (a FIFO)"},
        {{DosError::kAccessDenied, 0, Refusal::kNotPlainFile, FileKind::kCharacterDevice},
         "not a plain file (a character device)"},
        {{DosError::kAccessDenied, 0, Refusal::kReadOnly}, "the file is read-only"},
        {{DosError::kPathNotFound, 0, Refusal::kPathTooLong}, "path longer than 255 characters"},
        {{DosError::kDiskFull, 0}, "disk full"},
        {{DosError::kInvalidDrive, 0}, "no such drive"},
        {{DosError::kDiskFull, 28}, platform::SystemErrorText(28)},
    };
    // kNotPlainFile names the file kind in brackets; kDiskFull alone says "disk full", but with
    // system error 28 the system's own text is used instead.
    for (const auto& c : cases) EXPECT_EQ(platform::CauseText(c.cause), c.text) << c.text;
    // A default Cause converts to false.
    EXPECT_FALSE(static_cast<bool>(Cause{}));
    // Guards the last case: were SystemErrorText(28) empty, that case would compare against an
    // empty string and prove nothing.
    EXPECT_FALSE(platform::SystemErrorText(28).empty());
}

}  // namespace
