/*
 * Gives each test a fresh host directory from kwtest::MakeHostTempDir, deleted with its contents
 * by the destructor, plus helpers that write and read whole files as Bytes.
 */
#include "temp_dir.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/host_files.h"

namespace archive_test {

TempDir::TempDir() : root_(kwtest::MakeHostTempDir("kw-archive-test")) {}

TempDir::~TempDir() {
    // Clears the read-only bits attribute tests leave before removing.
    kwtest::RemoveHostTree(root_.string());
}

std::string TempDir::Write(const std::string& name, const Bytes& bytes) const {
    const std::string path = Path(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream state after the write catches both a failed open and a short write.
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    // This is the throwing overload, so a failure other than absence raises
    // std::filesystem::filesystem_error rather than returning false.
    return std::filesystem::exists(path);
}

}  // namespace archive_test
