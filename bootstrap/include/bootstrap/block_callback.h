// The callback through which chunk copiers hand each block of extracted bytes
// upward before writing it: nonzero to go on, 0 to stop.
#pragma once

#include <cstdint>

namespace bootstrap {

using BlockCallback = int16_t (*)(const uint8_t* block, uint16_t count, void* context);

}  // namespace bootstrap
