// kwsync_open, kwsync_close and the texts a session keeps for its host.
#include <cstdlib>
#include <memory>
#include <string>

#include "briefcase/sync/record_file.h"
#include "briefcase_root.h"
#include "guarded.h"
#include "kwsync.h"
#include "record_session.h"
#include "session.h"

namespace kwsync_api {

// Each thread has its own text, which Guarded fills when an open throws with no session to hold
// the error.
std::string& OpenError() {
    thread_local std::string error;
    return error;
}

namespace {

// The new session stays owned by the unique_ptr until the record opens, so every failure return or
// throw frees it; *out is set to null early, so a failed open never leaves an old handle there.
kwsync_status Open(const char* root, const kwsync_open_options& options, kwsync** out) {
    OpenError().clear();
    if (out == nullptr) {
        OpenError() = "no place for the handle";
        return KWSYNC_BAD_ARGUMENT;
    }
    *out = nullptr;
    // READ_ONLY is the only known flag; any other bit is refused.
    if (root == nullptr || (options.flags & ~KWSYNC_READ_ONLY) != 0) {
        OpenError() = root == nullptr ? "no briefcase root given" : "unknown flags";
        return KWSYNC_BAD_ARGUMENT;
    }
    const RootFound found = FindBriefcaseRoot(root);
    if (found.status != KWSYNC_OK) {
        OpenError() = found.reason;
        return found.status;
    }
    auto session = std::make_unique<kwsync>();
    session->root = found.dosRoot;
    session->readOnly = (options.flags & KWSYNC_READ_ONLY) != 0;
    // A negative wait_seconds takes the wait from the environment; zero or more is used as
    // seconds.
    session->wait = options.wait_seconds < 0 ? kwdll::sync::RecordWaitFromEnvironment()
                                             : std::chrono::seconds(options.wait_seconds);
    const kwsync_status status = OpenRecord(*session);
    if (status != KWSYNC_OK) {
        // The error is copied out because the session is freed on return.
        OpenError() = session->error;
        return status;
    }
    *out = session.release();
    return KWSYNC_OK;
}

}  // namespace

}  // namespace kwsync_api

extern "C" {

KWSYNC_API kwsync_status kwsync_open(const char* root, uint32_t flags, kwsync** out) {
    return kwsync_api::Guarded(nullptr, [&] {
        // The plain open always takes the wait from the environment.
        return kwsync_api::Open(root, kwsync_open_options{flags, -1}, out);
    });
}

KWSYNC_API kwsync_status kwsync_open_ex(const char* root, const kwsync_open_options* options,
                                        kwsync** out) {
    return kwsync_api::Guarded(nullptr, [&] {
        // Null options mean no flags and the environment's wait.
        return kwsync_api::Open(root, options != nullptr ? *options : kwsync_open_options{0, -1},
                                out);
    });
}

KWSYNC_API void kwsync_close(kwsync* session) {
    // Closing with the transaction still open drops what was not committed.
    delete session;
}

// A null session gives this thread's last open error.
KWSYNC_API const char* kwsync_error(const kwsync* session) {
    return session != nullptr ? session->error.c_str() : kwsync_api::OpenError().c_str();
}

KWSYNC_API const char* kwsync_notices(const kwsync* session) {
    return session != nullptr ? session->notices.c_str() : "";
}

}  // extern "C"
