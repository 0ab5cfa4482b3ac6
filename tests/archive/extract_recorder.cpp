/*
 * Wraps bootstrap::ExtractArchive so a test can record every callback and script its answers.
 * Extract points the file-level gActive at this recorder for the length of the call, and the
 * static Callback sends each call to it, appending a RecordedCall to calls. Volume 0 marks a block
 * call: its bytes are copied and it is answered 1 unless its index matches refuseBlock. Any other
 * volume is a volume change: the path text is kept, refuseVolumeFrom can refuse it, and
 * volumePaths can rewrite the buffer.
 */
#include "extract_recorder.h"

#include <cstring>

namespace archive_test {

namespace {
// The callback carries 32 bits of user data, too few for a pointer, so the one
// recorder in use is found here.
ExtractRecorder* gActive = nullptr;
}  // namespace

ExtractRecorder::ExtractRecorder() = default;
// Clears the pointer only if it still names this object, so destroying one recorder cannot detach
// another one.
ExtractRecorder::~ExtractRecorder() {
    if (gActive == this) gActive = nullptr;
}

std::vector<RecordedCall> ExtractRecorder::Blocks() const {
    std::vector<RecordedCall> out;
    for (const auto& c : calls)
        if (c.volume == 0) out.push_back(c);
    return out;
}

std::vector<RecordedCall> ExtractRecorder::VolumeChanges() const {
    std::vector<RecordedCall> out;
    for (const auto& c : calls)
        if (c.volume != 0) out.push_back(c);
    return out;
}

bootstrap::ExtractResult ExtractRecorder::Extract(const std::string& archive,
                                                  const std::string& output, uint32_t userData) {
    // Set before ExtractArchive runs, because Callback finds its recorder only through gActive.
    gActive = this;
    const bootstrap::ExtractResult result =
        bootstrap::ExtractArchive(archive.c_str(), output.c_str(), &Callback, userData);
    gActive = nullptr;
    return result;
}

int16_t ExtractRecorder::Callback(uint8_t* buffer, uint16_t size, bootstrap::ArchiveHeader*,
                                  uint16_t volume, uint32_t userData) {
    ExtractRecorder& self = *gActive;
    RecordedCall call;
    call.size = size;
    call.volume = volume;
    call.userData = userData;
    if (volume == 0) {
        call.block.assign(buffer, buffer + size);
        self.calls.push_back(call);
        // The post-increment compares the index before counting: with refuseBlock 2 the third
        // block call gets 0 and every other call gets 1, and the default -1 never matches.
        return self.blockCalls_++ == self.refuseBlock ? 0 : 1;
    }
    // strnlen stops at the first NUL or after size bytes, whichever comes first.
    call.path.assign(reinterpret_cast<const char*>(buffer),
                     strnlen(reinterpret_cast<const char*>(buffer), size));
    self.calls.push_back(call);
    // Refusal is checked before any rewrite, so a refused volume's buffer is left as handed over.
    if (self.refuseVolumeFrom >= 0 && volume >= self.refuseVolumeFrom) return 0;
    // Volume N maps to volumePaths[N-1]: with two paths, volumes 1 and 2 are rewritten and volume
    // 3 keeps its buffer but is still answered 1.
    if (volume <= self.volumePaths.size()) {
        const std::string& next = self.volumePaths[volume - 1];
        // The whole buffer is zeroed first so no tail of the old path is left after the new
        // terminator.
        std::memset(buffer, 0, size);
        std::memcpy(buffer, next.c_str(), next.size() + 1);
    }
    return 1;
}

}  // namespace archive_test
