/*
 * Makes and recognises the temporary names of replacements: kReplacementPrefix, five upper-case
 * hexadecimal digits and ".TMP". The public ReplacementName forwards to the detail one.
 */
#include "replacement_name.h"

#include <cstdio>

#include "platform/replacement.h"

namespace platform {

namespace {

constexpr std::string_view kSuffix = ".TMP";
constexpr size_t kDigits = 5;

bool IsUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool IsReplacementName(std::string_view name) noexcept {
    // The length is checked first so the digit loop stays inside the name. Matching is
    // case-sensitive: lower-case digits or ".tmp" are rejected.
    if (name.size() != kReplacementPrefix.size() + kDigits + kSuffix.size() ||
        !name.starts_with(kReplacementPrefix) || !name.ends_with(kSuffix))
        return false;
    for (size_t i = kReplacementPrefix.size(); i < kReplacementPrefix.size() + kDigits; ++i) {
        if (!IsUpperHex(name[i])) return false;
    }
    return true;
}

std::string ReplacementName(uint32_t number) {
    return detail::ReplacementName(number);
}

namespace detail {

std::string ReplacementName(uint32_t number) {
    char digits[kDigits + 1];
    // Only the low 20 bits are used, so numbers 0x100000 apart give the same name; 0x2A gives
    // "0002A". The buffer holds five digits and the terminator.
    std::snprintf(digits, sizeof digits, "%05X", static_cast<unsigned>(number & 0xFFFFFu));
    return std::string(kReplacementPrefix) + digits + std::string(kSuffix);
}

}  // namespace detail

}  // namespace platform
