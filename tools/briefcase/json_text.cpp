/*
 * Keeps file names exact in JSON. IsValidUtf8 decodes each multi-byte sequence and rejects bad
 * lead bytes, truncated or malformed sequences, overlong forms, surrogates and values above
 * U+10FFFF. SetName always stores the text and adds a hex copy of the bytes beside it when the
 * text is not valid UTF-8.
 */
#include "json_text.h"

namespace briefcase_cli {

bool IsValidUtf8(std::string_view text) noexcept {
    size_t index = 0;
    while (index < text.size()) {
        const auto byte = static_cast<unsigned char>(text[index]);
        size_t length = 0;
        uint32_t point = 0;
        // ASCII bytes stand alone. The lead byte's high bits give the sequence length, and its low
        // bits start the code point.
        if (byte < 0x80) {
            ++index;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            point = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            point = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            point = byte & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid.
        if (index + length > text.size()) return false;
        for (size_t next = 1; next < length; ++next) {
            const auto continuation = static_cast<unsigned char>(text[index + next]);
            if ((continuation & 0xC0) != 0x80) return false;
            point = (point << 6) | (continuation & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        index += length;
    }
    return true;
}

std::string HexBytes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // The high nibble is written first: 'O' (0x4f) gives "4f".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

void SetName(nlohmann::ordered_json& object, const std::string& key, const std::string& text) {
    object[key] = text;
    // For "caf\xe9" the key holds the text and key_hex holds "636166e9".
    if (!IsValidUtf8(text)) object[key + "_hex"] = HexBytes(text);
}

}  // namespace briefcase_cli
