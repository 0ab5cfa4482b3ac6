#include "bootstrap/archive.h"
#include "format/crc32.h"

namespace bootstrap {

int16_t OnExtractedBlock(const uint8_t* block, uint16_t count, void* context) {
    auto* ctx = static_cast<ExtractContext*>(context);
    // The callback's buffer parameter also carries the writable volume path, so
    // it is not const; block callbacks are documented not to change the block.
    const int16_t answer =
        ctx->callback(const_cast<uint8_t*>(block), count, ctx->header, 0, ctx->userData);
    if (count > 0) format::UpdateCrc32(ctx->header->checkValue, block, count);
    return answer;
}

}  // namespace bootstrap
