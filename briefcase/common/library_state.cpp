/*
 * Holds the library's last status and two fixed transfer buffers in static storage;
 * ResetLibraryState returns the status to success and zeroes both buffers.
 */
#include "briefcase/common/library_state.h"

#include <cstring>

namespace kwdll {

namespace {
// Static storage: zero when the library is loaded.
Status lastStatus;
uint8_t transferBuffers[2][kTransferBufferSize];
}  // namespace

Status LastStatus() noexcept {
    return lastStatus;
}

void SetLastStatus(Status status) noexcept {
    lastStatus = status;
}

std::span<uint8_t, kTransferBufferSize> TransferBuffer(int index) noexcept {
    // Any index other than 0 selects the second buffer, so no index can reach past the array.
    return std::span<uint8_t, kTransferBufferSize>(transferBuffers[index == 0 ? 0 : 1],
                                                   kTransferBufferSize);
}

void ResetLibraryState() noexcept {
    lastStatus = Status::kSuccess;
    std::memset(transferBuffers, 0, sizeof transferBuffers);
}

}  // namespace kwdll
