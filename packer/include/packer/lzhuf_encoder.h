// LZHUF encoder: writes the stream that format/lzhuf_stream.h describes and
// the bootstrap's decoder reads (4096-byte window of spaces, matches of 3 to
// 60 bytes, adaptive Huffman model with its rebuild at 0xD000).
//
// The stream carries no length. Finish() ends it so that the zero bits padding
// its last byte decode to nothing, so a decoder reading the bytes as the final
// piece reproduces the input exactly.
//
// Streaming use: call Write() with the input in pieces of any size and take the
// compressed bytes appended to `out` after each call; the bytes can be cut into
// chunks anywhere. Call Finish() once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "format/lzhuf_model.h"

namespace packer {

struct LzhufEncoderOptions {
    // Root weight at which the adaptive model is rebuilt. 0xD000 is the format's
    // value; tests set the classic 0x8000 to cross-check against other tools.
    uint16_t rebuildLimit = format::LzhufModel::kRebuildLimit;
    // How many earlier positions the match finder examines for each position.
    // Larger finds longer matches at the cost of speed.
    int searchDepth = 64;
};

class LzhufEncoder {
  public:
    explicit LzhufEncoder(const LzhufEncoderOptions& options = {});
    ~LzhufEncoder();
    LzhufEncoder(const LzhufEncoder&) = delete;
    LzhufEncoder& operator=(const LzhufEncoder&) = delete;

    // Consumes `input`; appends whatever compressed bytes are complete to `out`.
    void Write(std::span<const uint8_t> input, std::vector<uint8_t>& out);

    // Encodes what is still buffered, ends the stream and appends its last
    // bytes to `out`. The encoder must not be used afterwards.
    void Finish(std::vector<uint8_t>& out);

    // Input bytes consumed so far. Only the tests use it, to check that
    // streamed input is taken whole.
    uint64_t InputSize() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One-shot convenience: the whole stream for `input`. The tests and the
// benchmark use it; the archive writer streams.
std::vector<uint8_t> CompressLzhuf(std::span<const uint8_t> input,
                                   const LzhufEncoderOptions& options = {});

}  // namespace packer
