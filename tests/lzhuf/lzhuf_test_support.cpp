/*
 * Builds repeatable sample inputs from seeded mt19937 generators, decodes a stream through
 * bootstrap::LzhufDecoder::Step with blocks and an output buffer of chosen sizes, and writes
 * hand-made bit streams. Decode does the work; DecodeWhole and DecodeCut only pick block sizes for
 * it. Decode throws std::logic_error when a stop reason disagrees with how much input was fed or
 * output taken. StreamWriter keeps its own model and updates it after each symbol, so calls must
 * come in stream order.
 */
#include "lzhuf_test_support.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace lzhuf_test {

Bytes TextSample(size_t size, uint32_t seed) {
    static const char* const words[] = {
        "the ",  "briefcase ", "office ",  "file ",    "is ",     "newer ", "copy ",
        "of ",   "and ",       "return ",  "drive ",   "path\n",  "int ",   "return 0;\n",
        "for ",  "(i = 0; ",   "i < n; ",  "++i) {\n", "}\n",     "    ",   "struct ",
        "DATA ", "0x1F, ",     "archive ", "chunk.\n", "window ", "match ", "  ",
    };
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < size) {
        // Words are drawn uniformly; the last one is cut short where needed so the output is
        // exactly `size` bytes.
        const char* w = words[rng() % std::size(words)];
        for (const char* c = w; *c && out.size() < size; ++c)
            out.push_back(static_cast<uint8_t>(*c));
    }
    return out;
}

Bytes RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(size);
    // Each byte is the low eight bits of one draw.
    for (auto& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

Bytes BinaryLike(size_t size, uint32_t seed) {
    // Records of little-endian counters, zero padding and repeated opcodes.
    std::mt19937 rng(seed);
    Bytes out;
    uint32_t counter = 0x00401000;
    while (out.size() < size) {
        // Each pass appends one record: a four-byte little-endian counter that grows by 4 to 19, 0
        // to 23 zero bytes, the first 1 to 8 opcode bytes, or one random byte.
        switch (rng() % 4) {
            case 0:
                for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(counter >> (8 * i)));
                counter += 4 + rng() % 16;
                break;
            case 1:
                out.insert(out.end(), rng() % 24, 0);
                break;
            case 2: {
                static const uint8_t ops[] = {0x55, 0x48, 0x89, 0xE5, 0x8B, 0x45, 0xFC, 0xC3};
                out.insert(out.end(), std::begin(ops), std::begin(ops) + 1 + rng() % 8);
                break;
            }
            default:
                out.push_back(static_cast<uint8_t>(rng()));
        }
    }
    // The last record can overshoot `size`; trimming keeps the length exact.
    out.resize(size);
    return out;
}

Bytes Decode(const Bytes& stream, const std::function<size_t(size_t)>& pieceSize, uint16_t capacity,
             uint16_t rebuildLimit) {
    bootstrap::LzhufDecoder decoder(rebuildLimit);
    Bytes out, buffer(capacity);
    size_t offset = 0;
    for (size_t piece = 0;; ++piece) {
        // Each block is at least one byte and never past the end; for an empty stream the first
        // block is already final with size 0.
        const size_t size = std::min(std::max<size_t>(pieceSize(piece), 1), stream.size() - offset);
        const bool final = offset + size == stream.size();
        // The pointer handed to Step is already at `offset`, so the input position restarts from
        // zero in each block.
        uint16_t inPos = 0;
        for (;;) {
            // The buffer is emptied after every call, so each call writes from its start.
            uint16_t outPos = 0;
            decoder.Step(stream.data() + offset, buffer.data(), inPos, outPos,
                         static_cast<uint16_t>(size), capacity, final);
            out.insert(out.end(), buffer.begin(), buffer.begin() + outPos);
            // Stopping at the end is only right once the final block is fully read, and needing
            // input only once a block that is not final is fully read.
            if (decoder.LastStop() == bootstrap::StreamEnded) {
                if (!final || inPos != size) throw std::logic_error("ended early");
                return out;
            }
            if (decoder.LastStop() == bootstrap::NeedsInput) {
                if (final || inPos != size) throw std::logic_error("bad NeedsInput");
                break;
            }
            // Any other stop must have filled the buffer to `capacity`; the same block is then
            // stepped again.
            if (outPos != capacity) throw std::logic_error("OutputFull with room");
        }
        offset += size;
    }
}

Bytes DecodeWhole(const Bytes& stream, uint16_t rebuildLimit) {
    // Blocks of 60000 bytes, so streams longer than that still cross at least one block boundary,
    // with 8192 bytes of output per call.
    return Decode(
        stream, [](size_t) { return size_t{60000}; }, 8192, rebuildLimit);
}

Bytes DecodeCut(const Bytes& stream, const std::vector<size_t>& cuts, uint16_t capacity) {
    std::vector<size_t> sizes;
    size_t prev = 0;
    for (size_t c : cuts) {
        // Cuts are ascending absolute offsets and are turned into block lengths: cuts {5, 6, 7}
        // give blocks of 5, 1 and 1 bytes, then 60000-byte blocks for the rest.
        sizes.push_back(c - prev);
        prev = c;
    }
    return Decode(
        stream, [&](size_t i) { return i < sizes.size() ? sizes[i] : size_t{60000}; }, capacity);
}

void StreamWriter::Symbol(int symbol, int limit) {
    std::vector<bool> code;
    // The entry above a symbol's leaf is the node holding it. Children sit at c and c + 1 with c
    // even, so each node's index parity is its branch bit. The bits are read from the leaf up to
    // the root and then reversed so the root's branch comes first.
    for (int k = model_.parent[format::LzhufModel::kNodes + symbol]; k != format::LzhufModel::kRoot;
         k = model_.parent[k]) {
        code.push_back(k & 1);
    }
    std::reverse(code.begin(), code.end());
    // A limit longer than the code, like 1000 for literals and matches, keeps the whole code.
    if (limit < static_cast<int>(code.size())) code.resize(limit);
    bits_.insert(bits_.end(), code.begin(), code.end());
    // The model is updated even after a cut code, so later symbols are coded as if the whole
    // symbol had been written.
    model_.Update(symbol);
}

void StreamWriter::Literal(uint8_t byte) {
    Symbol(byte, 1000);
}

void StreamWriter::Match(int length, unsigned distance) {
    // The length is sent as symbol 253 + length. The distance bits above the low six are sent
    // through the distance table, with DistanceCodeLength bits, and the low six bits follow
    // unchanged: a distance of 200 sends 3 through the table, then 8.
    Symbol(253 + length, 1000);
    const int upper = static_cast<int>(distance >> 6);
    Bits(format::kDistanceTables.code[upper], format::DistanceCodeLength(upper));
    Bits(distance & 63, 6);
}

void StreamWriter::PartialSymbol(int symbol, int bits) {
    Symbol(symbol, bits);
}

void StreamWriter::Bits(uint32_t value, int count) {
    // Most significant bit first.
    for (int i = count - 1; i >= 0; --i) bits_.push_back((value >> i) & 1);
}

Bytes StreamWriter::Finish() {
    Bytes out((bits_.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits_.size(); ++i) {
        // Bit i goes to byte i / 8 under mask 0x80 >> (i % 8), so the first bit is the high bit;
        // 10 bits fill two bytes and the last six bits stay zero.
        if (bits_[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    }
    return out;
}

}  // namespace lzhuf_test
