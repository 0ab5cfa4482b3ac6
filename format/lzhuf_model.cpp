/*
 * Lays out the model's tree: Init builds the starting tree, and Rebuild rebuilds it from halved
 * leaf weights, keeping node weights in order by index for Update's swaps.
 */
#include "format/lzhuf_model.h"

#include <cstring>

namespace format {

void LzhufModel::Init() {
    for (int s = 0; s < kSymbols; ++s) {
        freq[s] = 1;
        child[s] = static_cast<uint16_t>(kNodes + s);
        parent[kNodes + s] = static_cast<uint16_t>(s);
    }
    // Each internal node j takes nodes i and i+1 as children; the last one made is the root.
    for (int i = 0, j = kSymbols; j < kNodes; i += 2, ++j) {
        freq[j] = static_cast<uint16_t>(freq[i] + freq[i + 1]);
        child[j] = static_cast<uint16_t>(i);
        parent[i] = parent[i + 1] = static_cast<uint16_t>(j);
    }
    // The sentinel ends Swap's upward scan.
    freq[kNodes] = 0xFFFF;
    // A parent of 0 ends Update's climb.
    parent[kRoot] = 0;
}

void LzhufModel::Rebuild() {
    // Gather the leaves at the bottom, in their order, with halved weights.
    int j = 0;
    for (int i = 0; i < kNodes; ++i) {
        if (child[i] >= kNodes) {
            // Rounding up keeps every weight at least 1: 1 stays 1, and 5 becomes 3.
            freq[j] = static_cast<uint16_t>((freq[i] + 1) / 2);
            child[j] = child[i];
            ++j;
        }
    }
    // Join pairs from the bottom; each new node goes above all of equal weight.
    for (int i = 0, n = kSymbols; n < kNodes; i += 2, ++n) {
        const uint16_t f = static_cast<uint16_t>(freq[i] + freq[i + 1]);
        freq[n] = f;
        int k = n - 1;
        while (f < freq[k]) --k;
        ++k;
        const size_t moved = static_cast<size_t>(n - k) * sizeof(uint16_t);
        std::memmove(&freq[k + 1], &freq[k], moved);
        freq[k] = f;
        std::memmove(&child[k + 1], &child[k], moved);
        child[k] = static_cast<uint16_t>(i);
    }
    // Leaves have a child of 627 + symbol, so this also refreshes each symbol's leaf entry in
    // parent.
    for (int i = 0; i < kNodes; ++i) {
        const int k = child[i];
        parent[k] = static_cast<uint16_t>(i);
        if (k < kNodes) parent[k + 1] = static_cast<uint16_t>(i);
    }
}

}  // namespace format
