/*
 * Checks one name against the rules a FAT stick keeps and turns the first fault found into a
 * message. FatNameProblemOf tests in a fixed order: leading space, trailing space, trailing dot,
 * then each character for control codes or forbidden punctuation, and finally device names. It
 * reports only the first fault it meets. FatNameText phrases that fault about either the name
 * itself or its folder's name.
 */
#include "platform/fat_names.h"

#include <array>

#include "platform/dos_text.h"

namespace platform {

namespace {

// Device names that DOS and Windows take for the device in every folder.
bool IsDeviceName(std::string_view name) noexcept {
    // Only the part before the first dot is compared, so "CON.TXT" and "nul.tar.gz" count as
    // device names; with no dot, find gives npos and the whole name is taken.
    const std::string_view base = name.substr(0, name.find('.'));
    constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    for (const std::string_view device : kPlain) {
        if (EqualIgnoringCase(base, device)) return true;
    }
    // COM and LPT need exactly one digit 1-9 after the stem: "COM1" matches, "COM0" and "COM10" do
    // not.
    if (base.size() != 4 || base[3] < '1' || base[3] > '9') return false;
    const std::string_view stem = base.substr(0, 3);
    return EqualIgnoringCase(stem, "COM") || EqualIgnoringCase(stem, "LPT");
}

}  // namespace

// The order of the checks decides which fault is reported: "  CON" gives the leading space, not
// the device name. An empty name returns the same value as a name with no fault.
FatNameProblem FatNameProblemOf(std::string_view name) noexcept {
    if (name.empty()) return {};
    if (name.front() == ' ') return {FatNameFault::kLeadingSpace};
    if (name.back() == ' ') return {FatNameFault::kTrailingSpace};
    // "." and ".." are the folder's own entries, not names to write.
    if (name.back() == '.' && name != "." && name != "..") return {FatNameFault::kTrailingDot};
    for (const char c : name) {
        // The cast keeps bytes 0x80 and up out of this test, so UTF-8 names pass; the offending
        // byte is kept in held for the message.
        if (static_cast<unsigned char>(c) < 0x20) return {FatNameFault::kControlCharacter, c};
        if (std::string_view("*?\"<>|:").find(c) != std::string_view::npos)
            return {FatNameFault::kForbiddenCharacter, c};
    }
    // Reached only when every character has passed.
    if (IsDeviceName(name)) return {FatNameFault::kDeviceName};
    return {};
}

// kNone gives an empty string. Example: {kTrailingDot} with folder true gives "its folder's name
// has a trailing dot, which a FAT stick cannot hold".
std::string FatNameText(const FatNameProblem& problem, bool folder) {
    std::string what;
    switch (problem.fault) {
        case FatNameFault::kNone:
            return {};
        case FatNameFault::kLeadingSpace:
            what = "has a leading space";
            break;
        case FatNameFault::kTrailingSpace:
            what = "has a trailing space";
            break;
        case FatNameFault::kTrailingDot:
            what = "has a trailing dot";
            break;
        case FatNameFault::kForbiddenCharacter:
            what = std::string("holds '") + problem.held + "'";
            break;
        case FatNameFault::kControlCharacter: {
            static constexpr char kHex[] = "0123456789abcdef";
            const auto code = static_cast<unsigned char>(problem.held);
            // Two lower-case hex digits from the high and low nibble: an escape byte (0x1B) reads
            // "0x1b".
            what =
                std::string("holds the control character 0x") + kHex[code >> 4] + kHex[code & 15];
            break;
        }
        case FatNameFault::kDeviceName:
            what = "is a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9)";
            break;
    }
    return std::string(folder ? "its folder's name " : "its name ") + what +
           ", which a FAT stick cannot hold";
}

}  // namespace platform
