#include "bootstrap/lzhuf_decoder.h"

#include <bit>
#include <cstring>
#include <optional>

namespace bootstrap {

namespace {

using format::kDistanceTables;
using format::kLzhufMaxMatch;
using format::kLzhufWindowSize;
using format::LzhufModel;

constexpr int kLeaf = LzhufModel::kNodes;  // child entries at or above this are leaves
constexpr int kRoot = LzhufModel::kRoot;
constexpr uint16_t kWindowMask = kLzhufWindowSize - 1;

// Bytes the fast path must still have in the block: its refill loads 8 at once.
constexpr int kFastInputMargin = 8;
// Bits a symbol needs at most beyond its code: 8 + 6 for a distance.
constexpr int kDistanceBits = 14;

// Written out whole, so compilers make it one load (and a byte swap where the
// host is little-endian).
inline uint64_t LoadBigEndian64(const uint8_t* p) {
    return uint64_t{p[0]} << 56 | uint64_t{p[1]} << 48 | uint64_t{p[2]} << 40 |
           uint64_t{p[3]} << 32 | uint64_t{p[4]} << 24 | uint64_t{p[5]} << 16 |
           uint64_t{p[6]} << 8 | uint64_t{p[7]};
}

// Copies 3 to 60 bytes between ranges that do not overlap, with a few
// unaligned moves instead of a call: the last move may overlap the one before.
inline void CopyMatch(uint8_t* to, const uint8_t* from, int length) {
    if (length >= 8) {
        for (int k = 0; k + 8 < length; k += 8) {
            uint64_t v;
            std::memcpy(&v, from + k, 8);
            std::memcpy(to + k, &v, 8);
        }
        uint64_t v;
        std::memcpy(&v, from + length - 8, 8);
        std::memcpy(to + length - 8, &v, 8);
    } else {
        uint32_t a, b;  // 3 to 7 bytes: two moves of 2 or 4
        if (length >= 4) {
            std::memcpy(&a, from, 4);
            std::memcpy(&b, from + length - 4, 4);
            std::memcpy(to, &a, 4);
            std::memcpy(to + length - 4, &b, 4);
        } else {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

}  // namespace

LzhufDecoder::LzhufDecoder(uint16_t rebuildLimit) : model_(rebuildLimit) {}

void LzhufDecoder::StartStream() {
    inProgress_ = true;
    bitBuffer_ = 0;
    bitCount_ = 0;
    model_.Init();
    std::memset(window_, ' ', sizeof window_);
    writePos_ = format::kLzhufFirstWritePosition;
    phase_ = Phase::kSymbol;
    node_ = model_.child[kRoot];
}

uint16_t LzhufDecoder::Step(const uint8_t* input, uint8_t* output, uint16_t& inputPos,
                            uint16_t& outputPos, uint16_t inputLength, uint16_t outputCapacity,
                            bool final) {
    const uint16_t outputStart = outputPos;
    if (!inProgress_) StartStream();
    for (;;) {
        RunFast(input, output, inputPos, outputPos, inputLength, outputCapacity);
        // The exact path returns at a stop, or at a symbol boundary when the
        // fast path can take over again.
        const std::optional<LzhufStop> stop =
            RunExact(input, output, inputPos, outputPos, inputLength, outputCapacity, final);
        if (stop) {
            stop_ = *stop;
            if (*stop == StreamEnded) inProgress_ = false;
            break;
        }
    }
    return static_cast<uint16_t>(outputPos - outputStart);
}

// Decodes whole symbols from a 64-bit bit buffer while the block holds enough
// bytes for any symbol and the output has room for any match. On leaving, the
// reader state is put back exactly as the byte-at-a-time reader would hold it:
// that reader fetches a byte whenever fewer than 8 bits are left before a read,
// so after a read that began at bit T it has fetched floor((T + 15) / 8) bytes.
void LzhufDecoder::RunFast(const uint8_t* input, uint8_t* output, uint16_t& inputPos,
                           uint16_t& outputPos, uint16_t inputLength, uint16_t outputCapacity) {
    if (phase_ != Phase::kSymbol || node_ != model_.child[kRoot]) return;
    if (inputLength - inputPos < kFastInputMargin || outputCapacity - outputPos < kLzhufMaxMatch) {
        return;
    }
    const uint8_t* p = input + inputPos;
    const uint8_t* const loadLimit = input + inputLength - kFastInputMargin;
    uint8_t* out = output + outputPos;
    uint8_t* const outLimit = output + outputCapacity - kLzhufMaxMatch;
    uint64_t bits = static_cast<uint64_t>(bitBuffer_) << 48;
    int avail = bitCount_;
    unsigned w = writePos_;
    int lastReadBits = 0;  // length of the last read of the last whole symbol
    const uint16_t* const child = model_.child;
    uint16_t* const freq = model_.freq;
    const uint16_t limit = model_.RebuildLimit();
    uint8_t* const window = window_;

    while (p <= loadLimit && out <= outLimit) {
        // Refill to 56-63 bits; bits below `avail` may already hold the next ones.
        bits |= LoadBigEndian64(p) >> avail;
        p += (63 - avail) >> 3;
        avail |= 56;

        const uint64_t symbolBits = bits;
        const int symbolAvail = avail;
        int symbol;
        if (freq[kRoot] == limit) {
            // The update rebuilds first: decode on the old tree, then update.
            unsigned v = child[kRoot];
            while (v < kLeaf) {
                v = child[v + static_cast<unsigned>(bits >> 63)];
                bits <<= 1;
                --avail;
            }
            if (avail < kDistanceBits) {
                bits = symbolBits;
                avail = symbolAvail;
                break;
            }
            model_.Update(static_cast<int>(v) - kLeaf);
            symbol = static_cast<int>(v) - kLeaf;
        } else {
            // Count the symbol on the way down, which spares the update its
            // walk up the parent links. Most symbols move no node. Otherwise
            // the deepest node on the path that weighed as much as the node
            // above it is where the update starts moving nodes: the counts
            // below it stand, those above it are undone, the model goes on.
            ++freq[kRoot];
            unsigned v = child[kRoot];
            uint64_t moves = 0;
            uint16_t path[64];
            unsigned level = 0;
            do {
                const unsigned node = v + static_cast<unsigned>(bits >> 63);
                moves |= static_cast<uint64_t>(freq[node] == freq[node + 1]) << level;
                ++freq[node];
                path[level] = static_cast<uint16_t>(node);
                level = (level + 1) & 63;  // only a deeper-than-possible tree wraps
                v = child[node];
                bits <<= 1;
                --avail;
            } while (v < kLeaf);
            if (avail < kDistanceBits) {
                // Deeper than any tree the model can build; let the exact path decide.
                --freq[kRoot];
                uint64_t b = symbolBits;
                for (unsigned u = child[kRoot]; u < kLeaf; b <<= 1) {
                    const unsigned node = u + static_cast<unsigned>(b >> 63);
                    --freq[node];
                    u = child[node];
                }
                bits = symbolBits;
                avail = symbolAvail;
                break;
            }
            if (moves != 0) {
                const unsigned first = static_cast<unsigned>(std::bit_width(moves)) - 1;
                --freq[kRoot];
                for (unsigned k = 0; k < first; ++k) --freq[path[k]];
                model_.FinishUpdate(path[first]);
            }
            symbol = static_cast<int>(v) - kLeaf;
        }
        if (symbol < 256) {
            *out++ = static_cast<uint8_t>(symbol);
            window[w] = static_cast<uint8_t>(symbol);
            w = (w + 1) & kWindowMask;
            lastReadBits = 1;
            continue;
        }
        const unsigned high = static_cast<unsigned>(bits >> 56);
        const int extra = kDistanceTables.codeLength[high] - 2;
        const unsigned distance = (static_cast<unsigned>(kDistanceTables.upper[high]) << 6) |
                                  (static_cast<unsigned>(bits >> (56 - extra)) & 63u);
        bits <<= 8 + extra;
        avail -= 8 + extra;
        lastReadBits = extra;
        const int length = symbol - 253;
        const unsigned source = (w - distance - 1) & kWindowMask;
        if (source + length <= kLzhufWindowSize && w + length <= kLzhufWindowSize &&
            (source + length <= w || w + length <= source)) {
            // No wrap and no overlap with the bytes being written.
            CopyMatch(out, window + source, length);
            CopyMatch(window + w, out, length);
        } else {
            for (int k = 0; k < length; ++k) {
                out[k] = window[(source + k) & kWindowMask];
                window[(w + k) & kWindowMask] = out[k];
            }
        }
        out += length;
        w = (w + length) & kWindowMask;
    }

    const auto written = static_cast<uint16_t>(out - (output + outputPos));
    if (lastReadBits == 0 && written == 0) return;  // nothing decoded
    // Bit position in the block (negative while still in bits carried over).
    const long consumed = 8L * (p - input) - avail;
    const long fetched = (consumed - lastReadBits + 15) >> 3;
    const int count = static_cast<int>(8 * fetched - consumed);
    inputPos = static_cast<uint16_t>(fetched);
    bitCount_ = static_cast<uint8_t>(count);
    bitBuffer_ = count == 0 ? 0 : static_cast<uint16_t>((bits >> 48) & (0xFFFFu << (16 - count)));
    outputPos = static_cast<uint16_t>(outputPos + written);
    writePos_ = static_cast<uint16_t>(w);
}

// The byte-at-a-time decoder: stops at any byte of input or output. Returns
// the stop, or nothing at a symbol boundary where the fast path may run again.
std::optional<LzhufStop> LzhufDecoder::RunExact(const uint8_t* input, uint8_t* output,
                                                uint16_t& inputPos, uint16_t& outputPos,
                                                uint16_t inputLength, uint16_t outputCapacity,
                                                bool final) {
    constexpr std::nullopt_t kContinue = std::nullopt;
    // Fetch before a read when fewer than 8 bits are left; at the end of the
    // final block no byte is appended and the caller applies its end rule.
    auto fetch = [&]() -> bool {
        if (bitCount_ >= 8) return true;
        if (inputPos < inputLength) {
            bitBuffer_ = static_cast<uint16_t>(bitBuffer_ | (input[inputPos++] << (8 - bitCount_)));
            bitCount_ = static_cast<uint8_t>(bitCount_ + 8);
            return true;
        }
        return false;
    };
    auto take = [&](int n) -> unsigned {
        const unsigned v = bitBuffer_ >> (16 - n);
        bitBuffer_ = static_cast<uint16_t>(bitBuffer_ << n);
        bitCount_ = static_cast<uint8_t>(bitCount_ - n);
        return v;
    };
    auto roomForFast = [&]() {
        return inputLength - inputPos >= kFastInputMargin &&
               outputCapacity - outputPos >= kLzhufMaxMatch;
    };

    for (;;) {
        switch (phase_) {
            case Phase::kSymbol: {
                while (node_ < kLeaf) {
                    if (!fetch()) {
                        if (!final) return NeedsInput;
                        if (bitCount_ == 0) return StreamEnded;  // a partial code is dropped
                    }
                    node_ = model_.child[node_ + take(1)];
                }
                const int symbol = node_ - kLeaf;
                model_.Update(symbol);
                if (symbol < 256) {
                    literal_ = static_cast<uint8_t>(symbol);
                    phase_ = Phase::kLiteral;
                } else {
                    length_ = static_cast<uint8_t>(symbol - 253);
                    phase_ = Phase::kDistanceHigh;
                }
                break;
            }
            case Phase::kLiteral:
                if (outputPos >= outputCapacity) return OutputFull;
                output[outputPos++] = literal_;
                window_[writePos_] = literal_;
                writePos_ = (writePos_ + 1) & kWindowMask;
                phase_ = Phase::kSymbol;
                node_ = model_.child[kRoot];
                if (roomForFast()) return kContinue;
                break;
            case Phase::kDistanceHigh:
                if (!fetch()) {
                    if (!final) return NeedsInput;
                    return StreamEnded;  // fewer than 8 bits: the match is dropped
                }
                high_ = static_cast<uint8_t>(take(8));
                phase_ = Phase::kDistanceLow;
                break;
            case Phase::kDistanceLow: {
                const int extra = kDistanceTables.codeLength[high_] - 2;
                if (!fetch()) {
                    if (!final) return NeedsInput;
                    if (bitCount_ < extra) return StreamEnded;
                }
                const unsigned x = take(extra);
                const unsigned distance = kDistanceTables.upper[high_] * 64u +
                                          (((static_cast<unsigned>(high_) << extra) | x) & 63u);
                source_ = static_cast<uint16_t>((writePos_ - distance - 1) & kWindowMask);
                copied_ = 0;
                phase_ = Phase::kCopy;
                break;
            }
            case Phase::kCopy:
                while (copied_ < length_) {
                    if (outputPos >= outputCapacity) return OutputFull;
                    const uint8_t b = window_[(source_ + copied_) & kWindowMask];
                    output[outputPos++] = b;
                    window_[writePos_] = b;
                    writePos_ = (writePos_ + 1) & kWindowMask;
                    ++copied_;
                }
                phase_ = Phase::kSymbol;
                node_ = model_.child[kRoot];
                if (roomForFast()) return kContinue;
                break;
        }
    }
}

LzhufDecoder& ProgramDecoder() {
    static LzhufDecoder decoder;
    return decoder;
}

void ResetDecoder() {
    ProgramDecoder().Reset();
}

}  // namespace bootstrap
