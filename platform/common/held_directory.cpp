// The part of a held directory that asks no system.
#include "platform/held_directory.h"

namespace platform {

std::unique_ptr<HeldDirectory> HeldDirectory::Open(std::string_view path) {
    return Open(path, nullptr);
}

}  // namespace platform
