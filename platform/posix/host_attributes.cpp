// Attribute bytes and stamps of host paths: owner write bit, dot names and the
// user.DOSATTRIB extended attribute.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "attribute_bits.h"
#include "errno_mapping.h"
#include "modification_time.h"
#include "platform/attributes.h"
#include "platform/directory.h"
#include "platform/dos_error.h"
#include "platform/host_path.h"
#include "platform/packed_date.h"
#include "platform/replacement.h"

namespace platform {

namespace detail {

namespace {
constexpr const char* kDosAttribName = "user.DOSATTRIB";
constexpr uint8_t kStoredBits = kAttrHidden | kAttrSystem | kAttrArchive;
}  // namespace

uint8_t NaturalAttributes(const struct stat& st, std::string_view name) noexcept {
    uint8_t attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
    if (S_ISREG(st.st_mode)) attributes |= kAttrArchive;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
    if (!name.empty() && name.front() == '.' && name != "." && name != "..")
        attributes |= kAttrHidden;
    if (IsReplacementName(name)) attributes |= kAttrHidden;
    return attributes;
}

namespace {

// The record's text ("0x22"; some writers add a NUL) as a value; anything
// else, such as another tool's binary record, counts as absent.
DosAttribRead ParseDosAttrib(const char* text, ssize_t length, uint8_t& value) noexcept {
    if (length < 0) {
        if (errno == ENOTSUP) return DosAttribRead::kUnsupported;
        return DosAttribRead::kAbsent;  // ENODATA, ERANGE (not our text), gone meanwhile
    }
    size_t end = static_cast<size_t>(length);
    while (end > 0 && text[end - 1] == '\0') --end;
    if (end < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return DosAttribRead::kAbsent;
    unsigned parsed = 0;
    for (size_t i = 2; i < end; ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return DosAttribRead::kAbsent;
        }
        parsed = (parsed << 4) | digit;
        if (parsed > 0xFFFF) return DosAttribRead::kAbsent;
    }
    value = static_cast<uint8_t>(parsed & 0xFF);
    return DosAttribRead::kPresent;
}

// getxattrat (Linux 6.13): the same number on every architecture.
constexpr long kGetXattrAt = 464;
struct XattrArgs {
    uint64_t value;
    uint32_t size;
    uint32_t flags;
};
bool g_noGetXattrAt = false;

}  // namespace

DosAttribRead ReadDosAttrib(const char* hostPath, uint8_t& value) noexcept {
    char text[64];
    const ssize_t length = ::getxattr(hostPath, kDosAttribName, text, sizeof text - 1);
    return ParseDosAttrib(text, length, value);
}

DosAttribRead ReadDosAttribAt(int dirFd, const char* name, const char* hostPath,
                              uint8_t& value) noexcept {
    if (!g_noGetXattrAt) {
        char text[64];
        XattrArgs args{reinterpret_cast<uintptr_t>(text), sizeof text - 1, 0};
        const long length =
            ::syscall(kGetXattrAt, dirFd, name, 0u, kDosAttribName, &args, sizeof args);
        if (length >= 0 || (errno != ENOSYS && errno != EPERM))
            return ParseDosAttrib(text, static_cast<ssize_t>(length), value);
        g_noGetXattrAt = true;  // an older kernel, or a filter that refuses it
    }
    return ReadDosAttrib(hostPath, value);
}

uint8_t MergeDosAttrib(uint8_t natural, uint8_t stored) noexcept {
    return static_cast<uint8_t>((natural & ~kStoredBits) | (stored & kStoredBits));
}

}  // namespace detail

DosError GetHostAttributes(const std::string& hostPath, uint8_t& attributes) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0) return DosErrorFromErrno(errno);
    attributes = detail::NaturalAttributes(st, HostBaseName(hostPath));
    uint8_t stored = 0;
    if (detail::ReadDosAttrib(hostPath.c_str(), stored) == detail::DosAttribRead::kPresent)
        attributes = detail::MergeDosAttrib(attributes, stored);
    return DosError::kNone;
}

DosError SetHostAttributes(const std::string& hostPath, uint8_t attributes) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0) return DosErrorFromErrno(errno);
    const mode_t mode = (attributes & kAttrReadOnly) != 0 ? (st.st_mode & ~mode_t{S_IWUSR})
                                                          : (st.st_mode | S_IWUSR);
    if ((mode & 07777) != (st.st_mode & 07777) && ::chmod(hostPath.c_str(), mode & 07777) != 0)
        return DosErrorFromErrno(errno);
    // Hidden, system and archive go to user.DOSATTRIB. When they are what the
    // name and type give anyway, the record is removed rather than written, so
    // plain files carry no extended attribute. Refusals are silent by design.
    const uint8_t natural = detail::NaturalAttributes(st, HostBaseName(hostPath));
    const uint8_t wanted = detail::MergeDosAttrib(natural, attributes);
    if (wanted == natural) {
        ::removexattr(hostPath.c_str(), detail::kDosAttribName);
    } else {
        char text[8];
        const int length = std::snprintf(text, sizeof text, "0x%x",
                                         static_cast<unsigned>(wanted & ~kAttrReadOnly));
        ::setxattr(hostPath.c_str(), detail::kDosAttribName, text, static_cast<size_t>(length), 0);
    }
    return DosError::kNone;
}

DosError SetHostDateTime(const std::string& hostPath, PackedDateTime modified) {
    const int err = detail::SetModificationTimeAt(hostPath.c_str(), UnpackTime(modified));
    return err != 0 ? DosErrorFromErrno(err) : DosError::kNone;
}

}  // namespace platform
