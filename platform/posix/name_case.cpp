/*
 * Answers questions about the case of a path's last name: whether the folder lists it exactly as
 * spelt, and which listed names match it ignoring case. Folder lookups open the parent and hand
 * its descriptor to the name_index helpers; LastName and WithLastName split or replace the last
 * component of both forms.
 */
#include "platform/name_case.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "beneath.h"
#include "name_index.h"
#include "platform/host_path.h"

namespace platform {

namespace {

int OpenParent(const ResolvedPath& path) {
    return ::open(HostParent(path.host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

std::string_view LastName(const ResolvedPath& path) {
    const std::string_view host = path.host;
    const size_t slash = host.rfind('/');
    return slash == std::string_view::npos ? host : host.substr(slash + 1);
}

ResolvedPath WithLastName(const ResolvedPath& path, std::string_view name, bool lastMissing) {
    ResolvedPath out = path;
    // Cuts the old last name but keeps the slash before it.
    out.host.resize(out.host.size() - LastName(path).size());
    out.host += name;
    const size_t cut = out.dos.rfind('\\');
    // With no backslash the whole DOS text is replaced by the name.
    out.dos.resize(cut == std::string::npos ? 0 : cut + 1);
    out.dos += name;
    out.lastMissing = lastMissing;
    return out;
}

bool ListedExactly(const ResolvedPath& path) {
    return detail::ListedExactlyAt(path.host);
}

bool detail::ListedExactlyAt(const std::string& host) {
    // The common answers come from two lookups by path; the folder is opened
    // and read only where both spellings of the name resolve.
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) return false;
    const size_t slash = host.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const std::string turned = detail::TurnedCase(host, nameAt);
    // Only one spelling resolves, so the entry can only be listed as given.
    if (turned == host || ::lstat(turned.c_str(), &st) != 0) return true;
    // E.g. /a gives nameAt 1 and parent /, while /d/a gives nameAt 3 and parent /d.
    const std::string parent = nameAt <= 1 ? std::string("/") : host.substr(0, nameAt - 1);
    const int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    const bool listed = detail::ListedExactlyIn(folder, host.substr(nameAt));
    ::close(folder);
    return listed;
}

std::vector<std::string> NamesAlikeInCase(const ResolvedPath& path) {
    const int folder = OpenParent(path);
    if (folder < 0) return {};
    std::vector<std::string> names = detail::NamesAlikeIn(folder, LastName(path));
    ::close(folder);
    return names;
}

}  // namespace platform
