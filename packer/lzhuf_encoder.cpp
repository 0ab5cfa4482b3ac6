#include "packer/lzhuf_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "format/lzhuf_model.h"
#include "format/lzhuf_stream.h"

namespace packer {

namespace {

using format::LzhufModel;

constexpr int kWindow = format::kLzhufWindowSize;
constexpr int kMinMatch = format::kLzhufMinMatch;
constexpr int kMaxMatch = format::kLzhufMaxMatch;
constexpr int kHashBits = 15;            // chains over 4-byte prefixes
constexpr int kHash3Bits = 12;           // the latest position of each 3-byte prefix
constexpr int kChainSize = 2 * kWindow;  // a power of two above the window
// Positions parsed together; matches never reach past a block's end.
constexpr int kBlock = 4096;
// A match at least this long is taken without weighing alternatives.
constexpr int kTakeLongMatch = 24;
constexpr uint32_t kNowhere = uint32_t{0} - 2 * kWindow;

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint32_t Hash3(const uint8_t* p) {
    const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    return (v * 2654435761u) >> (32 - kHash3Bits);
}

inline uint32_t Hash4(const uint8_t* p) {
    return (Load32(p) * 2654435761u) >> (32 - kHashBits);
}

// Length of the common prefix of a and b, at most limit; both hold limit bytes.
inline int MatchLength(const uint8_t* a, const uint8_t* b, int limit) {
    int n = 0;
    while (n + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + (std::countr_zero(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

inline int DistanceBits(unsigned distance) {
    return format::DistanceCodeLength(static_cast<int>(distance >> 6)) + 6;
}

// MSB-first bit writer.
class BitWriter {
  public:
    void Put(uint64_t code, int length, std::vector<uint8_t>& out) {
        while (length > 32) {
            Put(code >> (length - 32), 32, out);
            length -= 32;
            code &= (uint64_t{1} << length) - 1;
        }
        acc_ = (acc_ << length) | code;
        count_ += length;
        while (count_ >= 8) {
            count_ -= 8;
            out.push_back(static_cast<uint8_t>(acc_ >> count_));
        }
        acc_ &= (uint64_t{1} << count_) - 1;
    }
    int PendingBits() const { return count_; }
    void PadToByte(std::vector<uint8_t>& out) {
        if (count_ > 0) Put(0, 8 - count_, out);
    }

  private:
    uint64_t acc_ = 0;
    int count_ = 0;
};

struct Step {
    uint8_t length;     // 1 for a literal
    uint16_t distance;  // for a match
};

}  // namespace

struct LzhufEncoder::Impl {
    explicit Impl(const LzhufEncoderOptions& o) : options(o), model(o.rebuildLimit) {
        model.Init();
        // The decoder's window starts as spaces: a virtual history of 4096
        // spaces precedes the data, and matches may reach into it.
        data.assign(kWindow, ' ');
        // Entries start a whole window behind position 0, too far to be candidates.
        head.assign(size_t{1} << kHashBits, kNowhere);
        head3.assign(size_t{1} << kHash3Bits, kNowhere);
        chain.assign(kChainSize, kNowhere);
        for (int64_t i = 0; i + kMinMatch <= kWindow; ++i) Insert(i);
        pos = kWindow;
    }

    const uint8_t* At(int64_t abs) const { return data.data() + (abs - base); }
    int64_t End() const { return base + static_cast<int64_t>(data.size()); }

    void Insert(int64_t abs) {
        const uint8_t* p = At(abs);
        const auto here = static_cast<uint32_t>(abs);
        if (abs + 3 <= End()) head3[Hash3(p)] = here;
        if (abs + 4 <= End()) {
            const uint32_t h = Hash4(p);
            chain[here & (kChainSize - 1)] = head[h];
            head[h] = here;
        }
    }

    // Collects, for position `abs`, matches of increasing length, each with the
    // closest distance that reaches it. Lengths stop at `limit`. Positions are
    // kept as 32 bits: only differences within the window count, and every
    // candidate is checked against the data.
    void FindMatches(int64_t abs, int limit, std::vector<Step>& list) {
        list.clear();
        if (limit < kMinMatch) return;
        const uint8_t* cur = At(abs);
        const auto here = static_cast<uint32_t>(abs);
        int best = kMinMatch - 1;
        bool tentative = false;  // list.back() is the 3-byte candidate
        const uint32_t near = here - head3[Hash3(cur)];
        if (near - 1 < uint32_t{kWindow}) {
            const int len = MatchLength(cur - near, cur, limit);
            if (len >= kMinMatch) {
                best = len;
                list.push_back({static_cast<uint8_t>(len), static_cast<uint16_t>(near - 1)});
                if (len >= limit) return;
                tentative = true;
            }
        }
        if (limit < 4) return;
        int depth = options.searchDepth;
        uint32_t previous = 0;
        for (uint32_t cand = head[Hash4(cur)]; depth-- > 0; cand = chain[cand & (kChainSize - 1)]) {
            const uint32_t dist = here - cand;
            if (dist <= previous || dist > uint32_t{kWindow}) break;
            previous = dist;
            const uint8_t* c = cur - dist;
            if (c[best] != cur[best]) continue;
            const int len = MatchLength(c, cur, limit);
            if (len > best) {
                // A closer match that is also longer covers the 3-byte candidate's lengths.
                if (tentative && list.back().distance > dist - 1) list.pop_back();
                tentative = false;
                best = len;
                list.push_back({static_cast<uint8_t>(len), static_cast<uint16_t>(dist - 1)});
                if (len >= limit) break;
            }
        }
    }

    void RefreshCosts() {
        for (int s = 0; s < LzhufModel::kSymbols; ++s) symbolCost[s] = model.CodeLength(s);
    }

    void EncodeSymbol(int symbol, std::vector<uint8_t>& out) {
        uint64_t code = 0;
        int length = 0;
        for (int k = model.parent[LzhufModel::kNodes + symbol]; k != LzhufModel::kRoot;
             k = model.parent[k]) {
            code |= uint64_t(k & 1) << length;
            ++length;
        }
        writer.Put(code, length, out);
        model.Update(symbol);
    }

    void EncodeMatch(int length, unsigned distance, std::vector<uint8_t>& out) {
        EncodeSymbol(253 + length, out);
        const unsigned upper = distance >> 6;
        writer.Put(format::kDistanceTables.code[upper],
                   format::DistanceCodeLength(static_cast<int>(upper)), out);
        writer.Put(distance & 63, 6, out);
    }

    // Parses [pos, pos + count) by least estimated cost and encodes it.
    void EncodeBlock(int count, std::vector<uint8_t>& out) {
        cost.assign(count + 1, UINT32_MAX);
        choice.resize(count + 1);
        cost[0] = 0;
        // The model moves only as the block is encoded, so its costs are
        // taken once per block.
        RefreshCosts();
        for (int i = 0; i < count; ++i) {
            const int64_t abs = pos + i;
            const int remaining = count - i;
            FindMatches(abs, std::min(kMaxMatch, remaining), found);
            if (abs + kMinMatch <= End()) Insert(abs);
            const uint32_t here = cost[i];
            const uint32_t lit = here + symbolCost[*At(abs)];
            if (lit < cost[i + 1]) cost[i + 1] = lit, choice[i + 1] = {1, 0};
            int shorter = kMinMatch - 1;
            for (const Step& m : found) {
                const uint32_t dist = here + DistanceBits(m.distance);
                for (int len = shorter + 1; len <= m.length; ++len) {
                    // Without branches: which length wins is too erratic to predict.
                    const uint32_t c = dist + symbolCost[253 + len];
                    const bool better = c < cost[i + len];
                    cost[i + len] = better ? c : cost[i + len];
                    choice[i + len] =
                        better ? Step{static_cast<uint8_t>(len), m.distance} : choice[i + len];
                }
                shorter = m.length;
            }
            if (shorter >= kTakeLongMatch) {
                // Long repeats: commit to the match and skip the search inside it.
                const int length = found.back().length;
                for (int k = 1; k < length; ++k) {
                    if (abs + k + kMinMatch <= End()) Insert(abs + k);
                }
                i += length - 1;
            }
        }
        // Walk the chosen path back, then encode it forwards.
        path.clear();
        for (int i = count; i > 0; i -= choice[i].length) path.push_back(choice[i]);
        int64_t at = pos;
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            if (it->length == 1) {
                EncodeSymbol(*At(at), out);
            } else {
                EncodeMatch(it->length, it->distance, out);
            }
            at += it->length;
        }
        pos += count;
    }

    // Encodes full blocks while enough input is buffered (or everything when
    // finishing), then drops history the window no longer reaches.
    void Drain(bool finishing, std::vector<uint8_t>& out) {
        while (End() - pos >= kBlock + kMaxMatch || (finishing && End() > pos)) {
            EncodeBlock(static_cast<int>(std::min<int64_t>(kBlock, End() - pos)), out);
        }
        const int64_t keep = pos - kWindow;
        if (keep - base >= (int64_t{1} << 20)) {
            data.erase(data.begin(), data.begin() + (keep - base));
            base = keep;
        }
    }

    // Ends the stream so that the zero bits padding the last byte decode to
    // nothing: if they would spell out a literal, a match symbol goes first,
    // and its missing distance ends the stream without output.
    void Terminate(std::vector<uint8_t>& out) {
        const int pad = (8 - writer.PendingBits()) & 7;
        int v = model.child[LzhufModel::kRoot];
        for (int k = 0; k < pad && v < LzhufModel::kNodes; ++k) v = model.child[v];
        if (v >= LzhufModel::kNodes && v - LzhufModel::kNodes < 256) {
            int best = 256;
            for (int s = 257; s < LzhufModel::kSymbols; ++s) {
                if (model.CodeLength(s) < model.CodeLength(best)) best = s;
            }
            EncodeSymbol(best, out);
        }
        writer.PadToByte(out);
    }

    LzhufEncoderOptions options;
    LzhufModel model;
    BitWriter writer;
    std::vector<uint8_t> data;  // bytes from absolute position `base` on
    int64_t base = 0;
    int64_t pos = 0;  // next position to encode
    std::vector<uint32_t> head, head3, chain;
    int symbolCost[LzhufModel::kSymbols] = {};
    std::vector<uint32_t> cost;
    std::vector<Step> choice, found, path;
    bool finished = false;
};

LzhufEncoder::LzhufEncoder(const LzhufEncoderOptions& options)
    : impl_(std::make_unique<Impl>(options)) {}

LzhufEncoder::~LzhufEncoder() = default;

void LzhufEncoder::Write(std::span<const uint8_t> input, std::vector<uint8_t>& out) {
    if (impl_->finished) return;
    // In slices, so the history dropped behind the window stays small to move.
    constexpr size_t kSlice = size_t{1} << 20;
    while (!input.empty()) {
        const size_t n = std::min(kSlice, input.size());
        impl_->data.insert(impl_->data.end(), input.begin(), input.begin() + n);
        input = input.subspan(n);
        impl_->Drain(false, out);
    }
}

void LzhufEncoder::Finish(std::vector<uint8_t>& out) {
    if (impl_->finished) return;
    impl_->Drain(true, out);
    impl_->Terminate(out);
    impl_->finished = true;
}

uint64_t LzhufEncoder::InputSize() const {
    return static_cast<uint64_t>(impl_->End() - kWindow);
}

std::vector<uint8_t> CompressLzhuf(std::span<const uint8_t> input,
                                   const LzhufEncoderOptions& options) {
    LzhufEncoder encoder(options);
    std::vector<uint8_t> out;
    out.reserve(input.size() / 2 + 16);
    encoder.Write(input, out);
    encoder.Finish(out);
    return out;
}

}  // namespace packer
