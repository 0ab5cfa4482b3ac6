// The part of a replacement that asks no system: telling its watcher.
#include "platform/replacement.h"

namespace platform {

void Replacement::Finished() noexcept {
    if (watcher_ != nullptr && !watchedName_.empty()) watcher_->Finished(watchedName_);
    watchedName_.clear();
}

}  // namespace platform
