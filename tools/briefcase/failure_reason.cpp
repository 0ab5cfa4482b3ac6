#include "failure_reason.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "briefcase/briefcase_handle.h"
#include "briefcase/path_text.h"
#include "briefcase/status_codes.h"
#include "platform/dos_error.h"
#include "platform/dos_text.h"
#include "platform/drives.h"

namespace briefcase_cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTooLong = "path longer than 255 characters";

std::string Message(std::errc code) {
    return std::make_error_code(code).message();
}

std::string ErrnoMessage(int err) {
    return std::error_code(err, std::generic_category()).message();
}

std::string_view LastComponent(std::string_view dosPath) {
    const size_t separator = dosPath.find_last_of("\\/:");
    return separator == std::string_view::npos ? dosPath : dosPath.substr(separator + 1);
}

// The host path of a DOS path, or the reason there is none.
std::optional<std::string> HostPathOf(std::string_view dosPath, std::string& reason) {
    // "C:" stands for the drive's root in the tree commands' arguments.
    if (dosPath.size() == 2 && platform::HasDrivePrefix(dosPath))
        return HostPathOf(std::string(dosPath) + '\\', reason);
    if (dosPath.size() > kwdll::kMaxPathLength) {
        reason = kTooLong;
        return std::nullopt;
    }
    platform::DosError error = platform::DosError::kNone;
    const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(dosPath, &error);
    if (resolved) return resolved->host;
    if (error == platform::DosError::kInvalidDrive) {
        reason = "no such drive";
    } else if (error == platform::DosError::kAccessDenied) {
        reason = "a symbolic link leading outside the drive";
    } else {
        reason = "not a usable path";
    }
    return std::nullopt;
}

std::string DosNameOf(const fs::path& host) {
    const std::optional<std::string> dos = platform::DosPathOfHostPath(host.string());
    return dos ? *dos : host.string();
}

// Opens a new hidden file in the directory and removes it again: what the
// system says to that is why nothing could be written there.
std::string CreationFailure(const fs::path& directory) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path probe = directory / (".briefcase-write-test-" + std::to_string(attempt));
        std::error_code ignored;
        if (fs::exists(fs::symlink_status(probe, ignored))) continue;
        errno = 0;
        std::FILE* file = std::fopen(probe.string().c_str(), "wx");
        if (file == nullptr) return errno == EEXIST ? std::string() : ErrnoMessage(errno);
        std::fclose(file);
        fs::remove(probe, ignored);
        return {};
    }
    return {};
}

// The host path of a DOS path and what it is; nullopt with the reason when
// either cannot be had.
std::optional<std::string> StatusOf(std::string_view dosPath, fs::file_status& status,
                                    std::string& reason) {
    std::optional<std::string> host = HostPathOf(dosPath, reason);
    if (!host) return std::nullopt;
    std::error_code error;
    status = fs::status(*host, error);
    if (error) {
        reason = error.message();
        return std::nullopt;
    }
    return host;
}

uint64_t SizeOf(std::string_view dosPath) {
    std::string ignored;
    const std::optional<std::string> host = HostPathOf(dosPath, ignored);
    if (!host) return 0;
    std::error_code error;
    const uintmax_t size = fs::file_size(*host, error);
    return error ? 0 : static_cast<uint64_t>(size);
}

// The first of the reasons that is not empty.
std::string FirstOf(std::initializer_list<std::string> reasons) {
    for (const std::string& reason : reasons) {
        if (!reason.empty()) return reason;
    }
    return {};
}

}  // namespace

std::string ReadFailureReason(std::string_view dosPath) {
    std::string reason;
    fs::file_status status;
    const std::optional<std::string> host = StatusOf(dosPath, status, reason);
    if (!host) return reason;
    if (fs::is_directory(status)) return Message(std::errc::is_a_directory);
    errno = 0;
    std::FILE* file = std::fopen(host->c_str(), "rb");
    if (file == nullptr) return ErrnoMessage(errno);
    std::vector<char> buffer(1 << 16);
    while (std::fread(buffer.data(), 1, buffer.size(), file) == buffer.size()) {
    }
    const int readError = std::ferror(file) ? errno : 0;
    std::fclose(file);
    return readError != 0 ? ErrnoMessage(readError) : std::string();
}

std::string DirectoryProblem(std::string_view dosPath) {
    std::string reason;
    fs::file_status status;
    const std::optional<std::string> host = StatusOf(dosPath, status, reason);
    if (!host) return reason;
    if (!fs::is_directory(status)) return Message(std::errc::not_a_directory);
    std::error_code error;
    fs::directory_iterator listing(*host, error);
    return error ? error.message() : std::string();
}

bool DosPathMissing(std::string_view dosPath) {
    std::string ignored;
    const std::optional<std::string> host = HostPathOf(dosPath, ignored);
    if (!host) return false;
    std::error_code error;
    return fs::symlink_status(*host, error).type() == fs::file_type::not_found;
}

std::string WithHostPath(std::string_view dosPath) {
    std::string ignored;
    const std::optional<std::string> host = HostPathOf(dosPath, ignored);
    return std::string(dosPath) + (host ? " (" + *host + ")" : std::string());
}

std::string WriteFailureReason(std::string_view dosPath, uint64_t size) {
    std::string reason;
    const std::optional<std::string> resolved = HostPathOf(dosPath, reason);
    if (!resolved) return reason;
    const fs::path host(*resolved);
    std::error_code error;

    // The folder that should hold the file, or the nearest one that exists.
    fs::path folder = host.parent_path();
    while (!folder.empty() && folder != folder.root_path()) {
        const fs::file_status status = fs::status(folder, error);
        if (status.type() != fs::file_type::not_found) break;
        folder = folder.parent_path();
    }
    const fs::file_status folderStatus = fs::status(folder, error);
    if (error) return error.message();
    if (!fs::is_directory(folderStatus)) {
        return Message(std::errc::not_a_directory) + ": " + DosNameOf(folder);
    }
    if (folder == host.parent_path()) {
        // Found under another case only: a second name that differs only in
        // case, which this folder cannot hold beside the first.
        const std::string_view wanted = LastComponent(dosPath);
        const std::string found = host.filename().string();
        if (found != wanted && platform::EqualIgnoringCase(found, wanted)) {
            return "a case collision with " + found;
        }
        if (fs::is_directory(fs::status(host, error))) return Message(std::errc::is_a_directory);
    }
    const fs::space_info space = fs::space(folder, error);
    if (!error && space.available < size) return Message(std::errc::no_space_on_device);
    reason = CreationFailure(folder);
    if (reason.empty() && folder != host.parent_path()) {
        return Message(std::errc::no_such_file_or_directory) + ": " + DosNameOf(host.parent_path());
    }
    return reason;
}

std::string CaseCollision(const kwdll::Briefcase& handle, std::string_view officePath) {
    const std::optional<std::string> copy = handle.BriefcasePathOf(officePath);
    if (!copy) return {};
    const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(*copy);
    if (!resolved || resolved->lastMissing) return {};
    const std::string found = fs::path(resolved->host).filename().string();
    const std::string_view wanted = LastComponent(officePath);
    if (found == wanted || !platform::EqualIgnoringCase(found, wanted)) return {};
    return "a case collision with " + found;
}

std::string AddFailureReason(const kwdll::Briefcase& handle, std::string_view officePath,
                             kwdll::Status status) {
    const std::optional<std::string> copy = handle.BriefcasePathOf(officePath);
    switch (status) {
        case kwdll::Status::BadFileName:
            return FirstOf({ReadFailureReason(officePath), copy ? std::string() : kTooLong});
        case kwdll::Status::CopyFailed:
        case kwdll::Status::ErrorWriting:
        case kwdll::Status::NoAccessToTarget:
            if (!copy) return kTooLong;
            return FirstOf(
                {WriteFailureReason(*copy, SizeOf(officePath)), ReadFailureReason(officePath)});
        case kwdll::Status::NotIdentical:
        case kwdll::Status::CopyCorrupted:
            return FirstOf(
                {ReadFailureReason(officePath), copy ? ReadFailureReason(*copy) : std::string()});
        default:
            // A comparison with a copy that belongs to another file.
            return CaseCollision(handle, officePath);
    }
}

std::string ReturnFailureReason(const kwdll::Briefcase& handle, std::string_view briefcasePath,
                                kwdll::Status status) {
    const std::optional<std::string> office = handle.OfficePathOf(briefcasePath);
    switch (status) {
        case kwdll::Status::BadFileName:
            return ReadFailureReason(briefcasePath);
        case kwdll::Status::DestinationInUse:
            if (!office) return {};
            if (DosPathMissing(*office))
                return "(the office file does not exist; --force creates it)";
            return ReadFailureReason(*office);
        case kwdll::Status::CopyFailed:
        case kwdll::Status::ErrorWriting:
        case kwdll::Status::NoAccessToTarget:
            if (!office) return {};
            return FirstOf({WriteFailureReason(*office, SizeOf(briefcasePath)),
                            ReadFailureReason(briefcasePath)});
        case kwdll::Status::NotIdentical:
        case kwdll::Status::CopyCorrupted:
            return FirstOf({ReadFailureReason(briefcasePath),
                            office ? ReadFailureReason(*office) : std::string()});
        default:
            return {};
    }
}

std::string UnnamableReason(std::string_view hostName) {
    const size_t at = hostName.find_first_of("\\:");
    const char held = at == std::string_view::npos ? ':' : hostName[at];
    return std::string("its name holds '") + held +
           "', which no DOS path can carry; rename it to keep it in the briefcase";
}

}  // namespace briefcase_cli
