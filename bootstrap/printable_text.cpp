/*
 * Turns arbitrary bytes into a printable string: ASCII 0x20 to 0x7E passes as it is, a valid UTF-8
 * character above the C1 range passes whole, and every other byte becomes "\xNN". PrintableText
 * walks the input, and PrintableSequence decides how many bytes one multi-byte character takes.
 */
#include "bootstrap/printable_text.h"

#include <cstdint>
#include <cstdio>

namespace bootstrap {

namespace {

void Escape(std::string& out, uint8_t byte) {
    char text[5];
    // Five bytes hold the four characters of "\xNN" and the terminator.
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    out += text;
}

// The length of the valid UTF-8 sequence of a printable character at the start
// of text, or 0 (invalid, overlong, a surrogate, or a C1 control).
size_t PrintableSequence(std::string_view text) {
    const auto lead = static_cast<uint8_t>(text[0]);
    size_t length;
    uint32_t code;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off at the end of the text is not decoded, so its lead byte is escaped alone.
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[i]);
        if ((next & 0xC0u) != 0x80u) return 0;
        code = code << 6 | (next & 0x3Fu);
    }
    // E.g. E0 80 80 decodes to 0, below 0x800, so this overlong form is rejected.
    const uint32_t smallest = length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u;
    if (code < smallest || code > 0x10FFFFu || (code >= 0xD800u && code <= 0xDFFFu)) return 0;
    // Only two-byte sequences C2 80 to C2 9F can reach here with such a code, since longer ones
    // were already held to their minimum.
    if (code <= 0x9Fu) return 0;  // C1 controls
    return length;
}

}  // namespace

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<uint8_t>(text[0]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
            text.remove_prefix(1);
            continue;
        }
        // Bytes below 0x80 that get here are controls or DEL and are always escaped; e.g. a tab
        // becomes "\x09".
        const size_t length = byte >= 0x80 ? PrintableSequence(text) : 0;
        if (length == 0) {
            Escape(out, byte);
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}

}  // namespace bootstrap
