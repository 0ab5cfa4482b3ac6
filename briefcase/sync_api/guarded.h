// No exception leaves the library: every entry point runs its body here,
// which turns anything thrown into a status and the session's error text.
#pragma once

#include <exception>
#include <new>
#include <string>

#include "kwsync.h"
#include "session.h"

namespace kwsync_api {

// The reason of this thread's last failed open (there is no handle to hold it).
std::string& OpenError();

template <typename Body>
kwsync_status Guarded(kwsync* session, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        try {
            (session != nullptr ? session->error : OpenError()) = "out of memory";
        } catch (...) {
        }
        return KWSYNC_NO_MEMORY;
    } catch (const std::exception& thrown) {
        try {
            (session != nullptr ? session->error : OpenError()) = thrown.what();
        } catch (...) {
        }
        return KWSYNC_INTERNAL;
    } catch (...) {
        return KWSYNC_INTERNAL;
    }
}

}  // namespace kwsync_api
