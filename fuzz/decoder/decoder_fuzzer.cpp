// LzhufDecoder::Step on arbitrary streams with arbitrary cuts and output capacities.
// The first bytes choose the schedule; the rest is the stream. Every schedule
// must give the bytes that decoding the stream whole gives, and every stop
// must keep to the caller's buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bootstrap/lzhuf_decoder.h"

namespace {

using bootstrap::LzhufDecoder;

std::vector<uint8_t> Decode(const uint8_t* data, size_t size, const uint8_t* schedule,
                            size_t scheduleSize, uint16_t limit) {
    LzhufDecoder d(limit);
    std::vector<uint8_t> out;
    uint8_t buffer[300];
    size_t at = 0, turn = 0;
    auto next = [&]() -> unsigned { return scheduleSize ? schedule[turn++ % scheduleSize] : 255u; };
    for (;;) {
        const size_t piece = std::min<size_t>(size - at, 1 + next() % 64);
        const bool final = at + piece == size;
        uint16_t in = 0;
        for (;;) {
            const auto capacity = static_cast<uint16_t>(1 + next() % sizeof buffer);
            uint16_t o = 0;
            const uint16_t n =
                d.Step(data + at, buffer, in, o, static_cast<uint16_t>(piece), capacity, final);
            if (n != o || o > capacity || in > piece) std::abort();
            out.insert(out.end(), buffer, buffer + o);
            if (d.LastStop() == bootstrap::StreamEnded) {
                if (!final || in != piece) std::abort();
                return out;
            }
            if (d.LastStop() == bootstrap::NeedsInput) {
                if (final || in != piece) std::abort();
                break;
            }
            if (o != capacity) std::abort();
            // A damaged stream can expand a lot; stop well before memory runs out.
            if (out.size() > (size_t{64} << 20)) return out;
        }
        at += piece;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t scheduleSize = std::min<size_t>(data[0] % 16, size - 1);
    const uint8_t* schedule = data + 1;
    const uint8_t* stream = data + 1 + scheduleSize;
    const size_t streamSize = size - 1 - scheduleSize;
    const uint16_t limit = (data[0] & 0x80) ? 0x8000 : 0xD000;
    const auto whole = Decode(stream, streamSize, nullptr, 0, limit);
    const auto cut = Decode(stream, streamSize, schedule, scheduleSize, limit);
    if (whole.size() < (size_t{64} << 20) && whole != cut) std::abort();
    return 0;
}
