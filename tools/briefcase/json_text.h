// File names in JSON. Host names are bytes, not always UTF-8; JSON text must
// be. A name that is not valid UTF-8 is written as text with U+FFFD for each
// bad byte and, beside it, its exact bytes in hexadecimal under KEY_hex, so a
// reader loses nothing.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace briefcase_cli {

bool IsValidUtf8(std::string_view text) noexcept;

// "4f4b" for "OK".
std::string HexBytes(std::string_view bytes);

// object[key] = text, and object[key + "_hex"] when text is not valid UTF-8.
// Dump the document with nlohmann::json::error_handler_t::replace.
void SetName(nlohmann::ordered_json& object, const std::string& key, const std::string& text);

}  // namespace briefcase_cli
