// A directory held open, so that its files are read by name without resolving
// the directory's path again for each. Comparing two files' bytes through held
// directories touches no drive state: where Concurrent() says so it may run on
// any thread while the caller's thread goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class HeldDirectory {
  public:
    // A DOS path to a directory, resolved on the calling thread; null when it
    // cannot be opened.
    static std::unique_ptr<HeldDirectory> Open(std::string_view path);
    // True when SameContents may run on threads other than the caller's.
    static bool Concurrent() noexcept;

    virtual ~HeldDirectory() = default;

    // True when the file name here and the file otherName in other hold the
    // same bytes, both size bytes long (the size they were listed with). A
    // name that is a link, cannot be read whole or holds more than size bytes
    // gives false: such files are not known to be the same.
    virtual bool SameContents(std::string_view name, const HeldDirectory& other,
                              std::string_view otherName, uint64_t size) const = 0;
};

}  // namespace platform
