// Resumable LZHUF decoder. One Step call consumes bytes from an input
// block and writes bytes into an output buffer; it stops when it needs a byte
// the block lacks (NeedsInput), room the buffer lacks (OutputFull), or when the
// final block's bits run out (StreamEnded). The next call continues exactly
// where the previous one stopped, so a stream may be cut at any byte and
// decoded into a buffer of any size.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "format/lzhuf_model.h"
#include "format/lzhuf_stream.h"

namespace bootstrap {

enum class LzhufStop : uint8_t { kNeedsInput, kOutputFull, kStreamEnded };
inline constexpr LzhufStop NeedsInput = LzhufStop::kNeedsInput;
inline constexpr LzhufStop OutputFull = LzhufStop::kOutputFull;
inline constexpr LzhufStop StreamEnded = LzhufStop::kStreamEnded;

class LzhufDecoder {
  public:
    explicit LzhufDecoder(uint16_t rebuildLimit = format::LzhufModel::kRebuildLimit);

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
    enum class Phase : uint8_t { kSymbol, kDistanceHigh, kDistanceLow, kLiteral, kCopy };

    void StartStream();
    void RunFast(const uint8_t* input, uint8_t* output, uint16_t& inputPos, uint16_t& outputPos,
                 uint16_t inputLength, uint16_t outputCapacity);
    std::optional<LzhufStop> RunExact(const uint8_t* input, uint8_t* output, uint16_t& inputPos,
                                      uint16_t& outputPos, uint16_t inputLength,
                                      uint16_t outputCapacity, bool final);

    format::LzhufModel model_;
    uint8_t window_[format::kLzhufWindowSize + format::kLzhufMaxMatch];
    uint16_t writePos_ = format::kLzhufFirstWritePosition;
    // Valid bits sit at the top, read from bit 15 down; the rest are zero.
    uint16_t bitBuffer_ = 0;
    uint8_t bitCount_ = 0;
    bool inProgress_ = false;
    LzhufStop stop_ = StreamEnded;

    // Where the stream stopped.
    Phase phase_ = Phase::kSymbol;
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

}  // namespace bootstrap
