// The standard path splitter: drive, directory, name and extension.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct PathParts {
    std::string drive;      // "C:" or empty
    std::string directory;  // up to and including the last separator
    std::string name;       // up to the last dot
    std::string extension;  // the last dot and what follows
};

// Leading blanks are skipped. Both '\' and '/' separate. A final "." or ".."
// belongs to the directory part. Names are kept whole: nothing is cut to 8.3.
PathParts SplitPath(std::string_view path);

}  // namespace platform
