// Decoder and encoder throughput on a file given by LZHUF_BENCH_DATA (run.sh
// builds 32 MiB of headers, text and a binary), or on generated text.
// Also: lzhuf_bench --pack IN OUT / --unpack IN OUT for the side-by-side script;
// --unpack extracts through the bootstrap's chunk driver.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "bootstrap/dos_file.h"
#include "bootstrap/expand_chunk.h"
#include "bootstrap/lzhuf_decoder.h"
#include "format/crc32.h"
#include "packer/lzhuf_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Opening at the end makes tellg the file size. A file that cannot be opened reports -1, which
// clamps to 0, so the result is an empty vector.
Bytes ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Bytes data(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return data;
}

// Built once on first use. Without LZHUF_BENCH_DATA, the input is about 8 MiB (8u << 20 = 8388608
// bytes) of words drawn by an mt19937 seeded with 1, so every run gets the same text. The last
// word may take the size a few bytes past 8 MiB.
const Bytes& Data() {
    static const Bytes data = [] {
        if (const char* path = std::getenv("LZHUF_BENCH_DATA")) return ReadAll(path);
        std::mt19937 rng(1);
        static const char* const words[] = {"int ", "return ", "struct ", "{\n",       "}\n",
                                            "the ", "value ",  "    ",    "(x, y);\n", "0x10, "};
        Bytes out;
        while (out.size() < (8u << 20)) {
            for (const char* c = words[rng() % 10]; *c; ++c) out.push_back(uint8_t(*c));
        }
        return out;
    }();
    return data;
}

// The stream is compressed once and cached, so BM_Decode times decoding alone.
const Bytes& Stream() {
    static const Bytes stream = packer::CompressLzhuf(Data());
    return stream;
}

// Decodes a whole stream through blocks of 8192 as the chunk driver does.
size_t DecodeInBlocks(bootstrap::LzhufDecoder& d, const Bytes& stream) {
    // The decoded bytes are only counted, so one static buffer serves every call.
    static uint8_t out[8192];
    size_t total = 0;
    for (size_t at = 0; at < stream.size(); at += 8192) {
        // Each block is at most 8192 bytes, so it fits in 16 bits. For example, a 20000-byte
        // stream is decoded as 8192, 8192 and 3616.
        const auto n = static_cast<uint16_t>(std::min<size_t>(8192, stream.size() - at));
        const bool final = at + n == stream.size();
        // in is the position within the block that Step advances. o is reset before each call, so
        // total adds only that call's output.
        uint16_t in = 0;
        // The loop repeats while the block has unread input. On the final block it keeps going
        // while the decoder last stopped on a full output, so all remaining output is drained.
        do {
            uint16_t o = 0;
            d.Step(stream.data() + at, out, in, o, n, sizeof out, final);
            total += o;
        } while (in < n || (final && d.LastStop() == bootstrap::OutputFull));
    }
    return total;
}

// Reset starts every pass from the stream's beginning. Throughput is counted in decoded bytes, not
// compressed ones.
void BM_Decode(benchmark::State& state) {
    const Bytes& stream = Stream();
    bootstrap::LzhufDecoder d;
    for (auto _ : state) {
        d.Reset();
        benchmark::DoNotOptimize(DecodeInBlocks(d, stream));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Data().size()));
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

// Runs one pass. The ratio is compressed size over input size: 2 MiB packed from 8 MiB gives 0.25.
void BM_Encode(benchmark::State& state) {
    const Bytes& data = Data();
    size_t size = 0;
    for (auto _ : state) size = packer::CompressLzhuf(data).size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.counters["ratio"] = double(size) / double(data.size());
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond)->Iterations(1);

// The block callback for Unpack: the context is the running CRC. Answering 1 tells the driver to
// go on.
int16_t FoldCrc(const uint8_t* block, uint16_t count, void* context) {
    format::UpdateCrc32(*static_cast<uint32_t*>(context), block, count);
    return 1;
}

// Extracts a stream the way the bootstrap does: one compressed chunk read and
// written through the DOS primitives in 8192-byte blocks, every block folded
// into the CRC-32.
int Unpack(const char* from, const char* to) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(from, ec);
    // The size must fit in the driver's 32-bit dataSize, since the whole file is one chunk.
    if (ec || size > INT32_MAX) return 1;
    const bootstrap::DosResult<bootstrap::DosHandle> in = bootstrap::DosOpen(from, 0);
    const bootstrap::DosResult<bootstrap::DosHandle> out = bootstrap::DosCreate(to, 0);
    if (!in.Ok() || !out.Ok()) return 1;
    uint32_t crc = format::kCrc32Start;
    // Clears any earlier stream in progress before expanding, as ExtractArchive does.
    bootstrap::ResetDecoder();
    const bootstrap::ExpandedChunk expanded = bootstrap::ExpandCompressedChunk(
        in.value, out.value, static_cast<uint32_t>(size), true, FoldCrc, &crc);
    bootstrap::DosClose(in.value);
    // Exit status 0 needs both a successful expansion and a successful close of the output.
    return bootstrap::DosClose(out.value).Ok() && expanded.result.Ok() ? 0 : 1;
}

// Exit 2 means the wrong number of arguments. main passes only --pack or --unpack, so anything
// other than --unpack is packed. An unreadable input packs as an empty one.
int Tool(int argc, char** argv) {
    if (argc != 4) return 2;
    if (std::strcmp(argv[1], "--unpack") == 0) return Unpack(argv[2], argv[3]);
    const Bytes in = ReadAll(argv[2]);
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) return 1;
    const Bytes packed = packer::CompressLzhuf(in);
    std::fwrite(packed.data(), 1, packed.size(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

// The tool modes are checked before benchmark::Initialize, which would otherwise parse these
// arguments as its own flags.
int main(int argc, char** argv) {
    if (argc > 1 &&
        (std::strcmp(argv[1], "--pack") == 0 || std::strcmp(argv[1], "--unpack") == 0)) {
        return Tool(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
