// The decoder core against independent implementations of the published
// method: a stream written by Debian's jlha library, and Debian's lhasa
// extracting our own streams (written with the classic rebuild limit).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "lzhuf_test_support.h"
#include "packer/lzhuf_encoder.h"
#include "support/host_files.h"

namespace {

using lzhuf_test::Bytes;
namespace fs = std::filesystem;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(LzhufCrossCheck, DecodesAStreamWrittenByJlha) {
    const Bytes original = ReadFile(fs::path(LZHUF_FIXTURES) / "jlha_sample.bin");
    const Bytes stream = ReadFile(fs::path(LZHUF_FIXTURES) / "jlha_sample.lh1");
    ASSERT_GT(original.size(), 6000u);
    ASSERT_GT(stream.size(), 1000u);
    for (uint16_t capacity : {uint16_t{1}, uint16_t{8192}}) {
        const Bytes decoded = lzhuf_test::Decode(
            stream, [](size_t i) { return 1 + i % 97; }, capacity, 0x8000);
        ASSERT_GE(decoded.size(), original.size());
        // -lh1- ends by the size in its container; padding may add a few bytes.
        EXPECT_LE(decoded.size(), original.size() + 7);
        EXPECT_TRUE(std::equal(original.begin(), original.end(), decoded.begin()));
    }
}

uint16_t Crc16(const Bytes& data) {
    uint16_t crc = 0;
    for (uint8_t b : data) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

void PutLe(Bytes& out, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A level-0 .lzh archive holding one -lh1- member.
Bytes LzhArchive(const std::string& name, const Bytes& original, const Bytes& stream) {
    Bytes h;
    for (char c : std::string("-lh1-")) h.push_back(static_cast<uint8_t>(c));
    PutLe(h, static_cast<uint32_t>(stream.size()), 4);
    PutLe(h, static_cast<uint32_t>(original.size()), 4);
    PutLe(h, 0x5821'0000, 4);  // a DOS date and time
    h.push_back(0x20);         // attribute
    h.push_back(0);            // header level
    h.push_back(static_cast<uint8_t>(name.size()));
    for (char c : name) h.push_back(static_cast<uint8_t>(c));
    PutLe(h, Crc16(original), 2);
    uint8_t sum = 0;
    for (uint8_t b : h) sum = static_cast<uint8_t>(sum + b);
    Bytes out(2 + h.size() + stream.size() + 1, 0);
    out[0] = static_cast<uint8_t>(h.size());
    out[1] = sum;
    std::copy(h.begin(), h.end(), out.begin() + 2);
    std::copy(stream.begin(), stream.end(), out.begin() + 2 + static_cast<long>(h.size()));
    return out;
}

TEST(LzhufCrossCheck, LhasaExtractsOurStreamsWrittenWithTheClassicLimit) {
    if (std::system("command -v lhasa >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "lhasa is not installed (scripts/install-deps installs it)";
    }
    const fs::path dir = kwtest::MakeHostTempDir("lzhuf_lhasa");
    // Leading spaces reach into the initial window; 300 KB of text passes the
    // classic rebuild at 32455 symbols several times.
    Bytes text(40, ' ');
    const Bytes body = lzhuf_test::TextSample(300000, 17);
    text.insert(text.end(), body.begin(), body.end());
    const Bytes bin = lzhuf_test::BinaryLike(60000, 5);
    text.insert(text.end(), bin.begin(), bin.end());
    packer::LzhufEncoderOptions classic;
    classic.rebuildLimit = 0x8000;
    const Bytes stream = packer::CompressLzhuf(text, classic);
    const Bytes archive = LzhArchive("t.dat", text, stream);
    std::ofstream(dir / "t.lzh", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()),
               static_cast<std::streamsize>(archive.size()));
    const std::string cmd = "cd '" + dir.string() + "' && lhasa xfq t.lzh >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(ReadFile(dir / "t.dat"), text);
    kwtest::RemoveHostTree(dir.string());
}

}  // namespace
