// The adaptive Huffman model of the LZHUF method, shared by the decoder and
// the encoder: 314 symbols (256 literals, 58 match lengths) on a tree of 627
// nodes kept in weight order, with a sentinel above the root.
#pragma once

#include <cstdint>

#include "format/lzhuf_stream.h"

namespace format {

class LzhufModel {
  public:
    static constexpr int kSymbols = 256 + kLzhufMaxMatch - kLzhufMinMatch + 1;  // 314
    static constexpr int kNodes = 2 * kSymbols - 1;                             // 627
    static constexpr int kRoot = kNodes - 1;                                    // 626
    // The format rebuilds at this root weight; the classic method uses 0x8000.
    static constexpr uint16_t kRebuildLimit = 0xD000;

    explicit LzhufModel(uint16_t rebuildLimit = kRebuildLimit) : limit_(rebuildLimit) {}

    // The model every stream starts with: all weights 1, leaves paired in order.
    void Init();

    // Counts one more occurrence of `symbol` (0 to 313), rebuilding first when
    // the root has reached the limit. Keeps weights non-decreasing by index.
    void Update(int symbol) {
        if (freq[kRoot] == limit_) Rebuild();
        unsigned c = parent[kNodes + symbol];
        do {
            const unsigned k = static_cast<uint16_t>(freq[c] + 1);
            freq[c] = static_cast<uint16_t>(k);
            if (k > freq[c + 1]) c = Swap(c, k);
            c = parent[c];
        } while (c != 0);
    }

    // Finishes an update whose caller has counted the nodes from the leaf up
    // to `node`, the first that now weighs more than the node above it.
    void FinishUpdate(unsigned node) {
        unsigned c = parent[Swap(node, freq[node])];
        while (c != 0) {
            const unsigned k = static_cast<uint16_t>(freq[c] + 1);
            freq[c] = static_cast<uint16_t>(k);
            if (k > freq[c + 1]) c = Swap(c, k);
            c = parent[c];
        }
    }

    // Halves every leaf weight (rounding up) and rebuilds the tree from them.
    void Rebuild();

    // Number of bits in the current code of `symbol`.
    int CodeLength(int symbol) const {
        int n = 0;
        for (int k = parent[kNodes + symbol]; k != kRoot; k = parent[k]) ++n;
        return n;
    }

    uint16_t RebuildLimit() const { return limit_; }

    // Entries 0-626: node weights; 627: the 0xFFFF sentinel.
    uint16_t freq[kNodes + 1];
    // Entries 0-626: parent of each node (the root's is 0);
    // 627 + s: the leaf node of symbol s.
    uint16_t parent[kNodes + kSymbols];
    // First child of an internal node (the second is the next index), or
    // 627 + symbol for a leaf.
    uint16_t child[kNodes];

  private:
    // Moves the subtree at `c`, now weighing k, above the highest node still
    // lighter than k (the sentinel ends the scan); returns that node.
    unsigned Swap(unsigned c, unsigned k) {
        unsigned l = c + 1;
        while (freq[l + 1] < k) ++l;
        freq[c] = freq[l];
        freq[l] = static_cast<uint16_t>(k);
        const unsigned i = child[c];
        const unsigned j = child[l];
        parent[i] = static_cast<uint16_t>(l);
        if (i < kNodes) parent[i + 1] = static_cast<uint16_t>(l);
        parent[j] = static_cast<uint16_t>(c);
        if (j < kNodes) parent[j + 1] = static_cast<uint16_t>(c);
        child[l] = static_cast<uint16_t>(i);
        child[c] = static_cast<uint16_t>(j);
        return l;
    }

    uint16_t limit_;
};

}  // namespace format
