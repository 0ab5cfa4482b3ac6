// Resumable LZHUF decoder. One DecodeStep call consumes bytes from an input
// block and writes bytes into an output buffer; it stops when it needs a byte
// the block lacks (NeedsInput), room the buffer lacks (OutputFull), or when the
// final block's bits run out (StreamEnded). The next call continues exactly
// where the previous one stopped, so a stream may be cut at any byte and
// decoded into a buffer of any size.
#pragma once

#include <array>
#include <cstdint>

#include "bootstrap/lzhuf_model.h"

namespace bootstrap {

enum class LzhufStop : uint8_t { NeedsInput, OutputFull, StreamEnded };
inline constexpr LzhufStop NeedsInput = LzhufStop::NeedsInput;
inline constexpr LzhufStop OutputFull = LzhufStop::OutputFull;
inline constexpr LzhufStop StreamEnded = LzhufStop::StreamEnded;

// Length in bits of the code for the upper six bits of a distance: 3 for 0,
// 4 for 1-3, 5 for 4-11, 6 for 12-23, 7 for 24-47, 8 for 48-63. Codes are
// assigned in increasing order of value from all zeros.
constexpr int DistanceCodeLength(int upper) {
    return upper < 1 ? 3 : upper < 4 ? 4 : upper < 12 ? 5 : upper < 24 ? 6 : upper < 48 ? 7 : 8;
}

struct DistanceTables {
    std::array<uint8_t, 256> upper{};       // value whose code the next 8 bits begin with
    std::array<uint8_t, 256> codeLength{};  // length of that code
    std::array<uint8_t, 64> code{};         // code of each value, right-aligned
};

constexpr DistanceTables MakeDistanceTables() {
    DistanceTables t;
    int next = 0, length = 3;
    for (int value = 0; value < 64; ++value) {
        const int len = DistanceCodeLength(value);
        next <<= len - length;
        length = len;
        t.code[value] = static_cast<uint8_t>(next);
        const int first = next << (8 - len), count = 1 << (8 - len);
        for (int h = first; h < first + count; ++h) {
            t.upper[h] = static_cast<uint8_t>(value);
            t.codeLength[h] = static_cast<uint8_t>(len);
        }
        ++next;
    }
    return t;
}

inline constexpr DistanceTables kDistanceTables = MakeDistanceTables();

class LzhufDecoder {
  public:
    static constexpr int kWindowSize = 4096;
    static constexpr int kMaxMatch = 60;
    static constexpr uint16_t kFirstWritePosition = 3469;

    explicit LzhufDecoder(uint16_t rebuildLimit = LzhufModel::kRebuildLimit);

    // Abandons any stream in progress; the next Step starts a new stream.
    void Reset() { inProgress_ = false; }

    // Decodes from input[inputPos, inputLength) into output[outputPos,
    // outputCapacity), advancing both positions. `final` says no bytes follow
    // this block. Returns the number of bytes written by this call.
    uint16_t Step(const uint8_t* input, uint8_t* output, uint16_t& inputPos, uint16_t& outputPos,
                  uint16_t inputLength, uint16_t outputCapacity, bool final);

    LzhufStop LastStop() const { return stop_; }
    bool InProgress() const { return inProgress_; }

  private:
    enum class Phase : uint8_t { Symbol, DistanceHigh, DistanceLow, Literal, Copy };

    void StartStream();
    void RunFast(const uint8_t* input, uint8_t* output, uint16_t& inputPos, uint16_t& outputPos,
                 uint16_t inputLength, uint16_t outputCapacity);
    LzhufStop RunExact(const uint8_t* input, uint8_t* output, uint16_t& inputPos,
                       uint16_t& outputPos, uint16_t inputLength, uint16_t outputCapacity,
                       bool final);

    LzhufModel model_;
    uint8_t window_[kWindowSize + kMaxMatch];
    uint16_t writePos_ = kFirstWritePosition;
    // Valid bits sit at the top, read from bit 15 down; the rest are zero.
    uint16_t bitBuffer_ = 0;
    uint8_t bitCount_ = 0;
    bool inProgress_ = false;
    LzhufStop stop_ = StreamEnded;

    // Where the stream stopped.
    Phase phase_ = Phase::Symbol;
    uint16_t node_ = 0;    // tree walk: current node
    uint8_t high_ = 0;     // distance: first 8 bits
    uint8_t literal_ = 0;  // literal waiting to be emitted
    uint16_t source_ = 0;  // match: window position of its first byte
    uint8_t length_ = 0;   // match length
    uint8_t copied_ = 0;   // match bytes already emitted
};

// The program-wide decoder: one stream at a time.
LzhufDecoder& ProgramDecoder();

// Clears the program-wide decoder's stream-in-progress flag.
void ResetDecoder();

// Step of the program-wide decoder.
uint16_t DecodeStep(const uint8_t* inputBlock, uint8_t* outputBuffer, uint16_t& inputPos,
                    uint16_t& outputPos, uint16_t inputLength, uint16_t outputCapacity, bool final);

}  // namespace bootstrap
