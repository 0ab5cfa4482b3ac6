/*
 * Holds one process-wide progress observer pointer, which it does not own. SetProgressObserver
 * returns the previous pointer so a caller can restore it.
 */
#include "briefcase/common/progress_observer.h"

namespace kwdll {

namespace {
ProgressObserver* current = nullptr;
}

ProgressObserver* SetProgressObserver(ProgressObserver* observer) noexcept {
    ProgressObserver* previous = current;
    current = observer;
    return previous;
}

ProgressObserver* GetProgressObserver() noexcept {
    return current;
}

}  // namespace kwdll
