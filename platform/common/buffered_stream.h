// Internal: the portable stream (buffering, CR LF and Ctrl-Z translation) over
// a HostFile, and the open modes the system part parses with it.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string_view>

#include "host_file.h"
#include "platform/stream.h"

namespace platform::detail {

struct OpenMode {
    bool write = false;     // "w": create or truncate
    bool update = false;    // "+": the other direction too
    bool text = true;       // "t" (default) or "b"
    bool noFollow = false;  // a link in the last component is refused
};

// "r" or "w", then at most one "+" and one of "b" and "t", in either order.
bool ParseMode(std::string_view text, OpenMode& mode);

// A stream over file. knownMtime and knownSize: what the open saw (-1 when not
// known), kept until the stream first writes.
std::unique_ptr<Stream> MakeBufferedStream(std::unique_ptr<HostFile> file, bool canRead,
                                           bool canWrite, bool text, std::time_t knownMtime,
                                           int64_t knownSize);

// A stream opened with mode over file.
inline std::unique_ptr<Stream> MakeBufferedStream(std::unique_ptr<HostFile> file,
                                                  const OpenMode& mode, std::time_t knownMtime,
                                                  int64_t knownSize) {
    return MakeBufferedStream(std::move(file), !mode.write || mode.update,
                              mode.write || mode.update, mode.text, knownMtime,
                              mode.write ? 0 : knownSize);
}

}  // namespace platform::detail
