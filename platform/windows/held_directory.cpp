// Held directories on Windows: the directory's DOS path, and files opened by
// the joined path through the streams, on the calling thread only.
#include "platform/held_directory.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/stream.h"

namespace platform {

namespace {

constexpr size_t kBlock = 64 * 1024;

class PathHeldDirectory final : public HeldDirectory {
  public:
    explicit PathHeldDirectory(std::string path) : path_(std::move(path)) {}

    bool SameContents(std::string_view name, const HeldDirectory& other, std::string_view otherName,
                      uint64_t size) const override {
        const auto mine = Stream::Open(Join(name), "rb", nullptr, Links::kRefuse);
        if (!mine) return false;
        const auto theirs =
            Stream::Open(static_cast<const PathHeldDirectory&>(other).Join(otherName), "rb",
                         nullptr, Links::kRefuse);
        if (!theirs) return false;
        std::vector<char> a(kBlock);
        std::vector<char> b(kBlock);
        for (uint64_t done = 0; done <= size;) {
            const int64_t mineRead = mine->ReadDirect(a.data(), kBlock);
            const int64_t theirRead = theirs->ReadDirect(b.data(), kBlock);
            if (mineRead < 0 || mineRead != theirRead) return false;
            if (std::memcmp(a.data(), b.data(), static_cast<size_t>(mineRead)) != 0) return false;
            done += static_cast<uint64_t>(mineRead);
            if (static_cast<size_t>(mineRead) < kBlock) return done == size;
        }
        return false;
    }

  private:
    std::string Join(std::string_view name) const {
        return path_ + (path_.ends_with('\\') ? "" : "\\") + std::string(name);
    }

    std::string path_;
};

}  // namespace

std::unique_ptr<HeldDirectory> HeldDirectory::Open(std::string_view path) {
    // Only a directory that is there now is held.
    DirectorySearch search;
    FindEntry entry;
    constexpr uint8_t kAny = kAttrDirectory | kAttrHidden | kAttrSystem;
    if (search.First(path, kAny, entry) != DosError::kNone ||
        (entry.attributes & kAttrDirectory) == 0) {
        return nullptr;
    }
    return std::make_unique<PathHeldDirectory>(std::string(path));
}

bool HeldDirectory::Concurrent() noexcept {
    return false;
}

}  // namespace platform
