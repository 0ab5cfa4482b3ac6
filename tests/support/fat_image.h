// A real FAT file system for tests: an image made with mkfs.vfat in a private
// temporary folder and mounted through FUSE with fusefat, so the briefcase can
// live on the medium it was written for (one name per folder whatever its case,
// two-second times, no permission bits, no extended attributes, a real end of
// space). The image is unmounted and removed when the object goes away, also
// when the test failed.
//
//   if (auto why = kwtest::FatImage::Unavailable(); !why.empty()) GTEST_SKIP() << why;
//   kwtest::FatImage stick(kwtest::FatType::kFat16, 8, drives.Host('A'));
#pragma once

#include <cstdint>
#include <string>

namespace kwtest {

enum class FatType { kFat16 = 16, kFat32 = 32 };

const char* FatTypeName(FatType type);

class FatImage {
  public:
    // Why FAT images cannot be mounted on this machine (no /dev/fuse to open,
    // fusefat, fusermount or mkfs.vfat missing), in one line; empty when they can.
    // Once this is empty, a failure to make or mount an image fails the test.
    static std::string Unavailable();

    // Formats an image of the given size (1 KiB clusters, so the file system's
    // own block figures are whole) and mounts it read-write on mountPoint, an
    // existing empty directory.
    FatImage(FatType type, unsigned megabytes, std::string mountPoint);
    ~FatImage();
    FatImage(const FatImage&) = delete;
    FatImage& operator=(const FatImage&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& MountPoint() const { return mountPoint_; }

    // Fills the stick with one file until fewer than leaveBytes are free
    // (written through the mount, as any program would fill it).
    void FillLeaving(uint64_t leaveBytes) const;
    // Free bytes as the mounted file system reports them.
    uint64_t FreeBytes() const;

    // Unmounts the image (so every write has reached it) and checks it with
    // fsck.vfat without changing it: empty when the file system is sound,
    // else what fsck said. The stick stays unmounted.
    std::string UnmountAndCheck();

  private:
    void Unmount();

    std::string base_;
    std::string image_;
    std::string mountPoint_;
    bool mounted_ = false;
};

}  // namespace kwtest
