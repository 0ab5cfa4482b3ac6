// Helpers shared by the LZHUF tests: sample data, whole-stream decoding with
// chosen cuts, and a writer for hand-made streams.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bootstrap/lzhuf_decoder.h"
#include "format/lzhuf_model.h"

namespace lzhuf_test {

using Bytes = std::vector<uint8_t>;

Bytes TextSample(size_t size, uint32_t seed = 1);
Bytes RandomBytes(size_t size, uint32_t seed = 1);
Bytes BinaryLike(size_t size, uint32_t seed = 1);

// Decodes `stream` as one whole stream. `pieceSize(i)` gives the size of the
// i-th input block (the last one is final); the output buffer holds `capacity`
// bytes and is emptied after every call.
Bytes Decode(const Bytes& stream, const std::function<size_t(size_t)>& pieceSize, uint16_t capacity,
             uint16_t rebuildLimit = format::LzhufModel::kRebuildLimit);
Bytes DecodeWhole(const Bytes& stream, uint16_t rebuildLimit = format::LzhufModel::kRebuildLimit);
// Decodes with blocks cut at the given offsets.
Bytes DecodeCut(const Bytes& stream, const std::vector<size_t>& cuts, uint16_t capacity);

// Writes streams symbol by symbol with its own copy of the model, so a test
// can stop anywhere, even inside a code.
class StreamWriter {
  public:
    void Literal(uint8_t byte);
    void Match(int length, unsigned distance);
    // Only the first `bits` bits of the next symbol's code.
    void PartialSymbol(int symbol, int bits);
    void Bits(uint32_t value, int count);
    int CodeLength(int symbol) const { return model_.CodeLength(symbol); }
    // Pads with zero bits to a whole byte.
    Bytes Finish();
    int BitCount() const { return static_cast<int>(bits_.size()); }

  private:
    void Symbol(int symbol, int limit);
    format::LzhufModel model_ = [] {
        format::LzhufModel m;
        m.Init();
        return m;
    }();
    std::vector<bool> bits_;
};

}  // namespace lzhuf_test
