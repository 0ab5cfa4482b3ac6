/*
 * Keeps the library's last status and two fixed transfer buffers in static storage;
 * ResetLibraryState sets both back to zero.
 */
#include "briefcase/library_state.h"

#include <cstring>

namespace kwdll {

namespace {
// Static storage: zero when the library is loaded.
uint16_t lastStatus;
uint8_t transferBuffers[2][kTransferBufferSize];
}  // namespace

uint16_t LastStatus() noexcept {
    return lastStatus;
}

void SetLastStatus(uint16_t status) noexcept {
    lastStatus = status;
}

std::span<uint8_t, kTransferBufferSize> TransferBuffer(int index) noexcept {
    // Any index other than 0 selects the second buffer, so 1, 5 and -1 all give buffer 1.
    return std::span<uint8_t, kTransferBufferSize>(transferBuffers[index == 0 ? 0 : 1],
                                                   kTransferBufferSize);
}

void ResetLibraryState() noexcept {
    lastStatus = 0;
    std::memset(transferBuffers, 0, sizeof transferBuffers);
}

}  // namespace kwdll
