/*
 * Builds the text of a freedesktop.org trash entry: the name a file takes, its percent-encoded
 * Path= value and its DeletionDate= stamp, which TrashInfoText joins. Names are shortened only at
 * UTF-8 character boundaries, so that the name plus ".trashinfo" fits in one 255-byte entry.
 */
#include "trash_text.h"

#include <cstdio>

namespace platform::detail {

namespace {

// A name and its .trashinfo suffix must fit in one directory entry.
constexpr size_t kNameMax = 255;

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

// text cut to at most size bytes, never inside a UTF-8 character.
std::string_view CutUtf8(std::string_view text, size_t size) {
    if (text.size() <= size) return text;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
    return text.substr(0, size);
}

}  // namespace

std::string TrashEntryName(std::string_view name, unsigned attempt) {
    // A leading dot starts a hidden name, not an extension.
    const size_t dot = name.rfind('.');
    // Requiring dot > 0 means ".bashrc" has no extension and is kept whole as the stem.
    const bool hasExtension = dot != std::string_view::npos && dot > 0;
    std::string_view stem = hasExtension ? name.substr(0, dot) : name;
    const std::string_view extension = hasExtension ? name.substr(dot) : std::string_view();
    std::string number;
    // Attempts 0 and 1 add no number.
    if (attempt > 1) number.append(1, '.').append(std::to_string(attempt));
    // 255 minus the 10 bytes of ".trashinfo": 245 bytes for the entry name.
    const size_t room = kNameMax - kTrashInfoSuffix.size();
    const size_t fixed = number.size() + extension.size();
    if (stem.size() + fixed > room) {
        // A long extension is no extension worth keeping whole.
        if (fixed >= room) return std::string(CutUtf8(name, room - number.size())) + number;
        stem = CutUtf8(stem, room - fixed);
    }
    std::string result(stem);
    result += number;
    result += extension;
    return result;
}

std::string PathBelow(std::string_view topDir, std::string_view path) {
    // Takes off topDir's length, then any leading slashes: "/media/x" and "/media/x/a/b" give
    // "a/b".
    std::string_view rest = path.substr(topDir.size());
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    return std::string(rest);
}

std::string TrashPathValue(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string value;
    value.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // '/' is kept so the path still reads as a path; "a b" becomes "a%20b".
        if (Unreserved(byte) || c == '/') {
            value += c;
        } else {
            value += '%';
            value += kHex[byte >> 4];
            value += kHex[byte & 0xF];
        }
    }
    return value;
}

std::string TrashDateText(const std::tm& local) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec > 59 ? 59 : local.tm_sec);
    return text;
}

std::string TrashInfoText(std::string_view path, const std::tm& local) {
    return "[Trash Info]\nPath=" + TrashPathValue(path) + "\nDeletionDate=" + TrashDateText(local) +
           "\n";
}

}  // namespace platform::detail
