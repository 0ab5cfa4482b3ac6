// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "archive_bytes.h"

namespace archive_test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& name) const { return (root_ / name).string(); }
    std::string Write(const std::string& name, const Bytes& bytes) const;

  private:
    std::filesystem::path root_;
};

Bytes ReadAll(const std::string& path);
bool Exists(const std::string& path);

}  // namespace archive_test
