#include "bootstrap/archive.h"

namespace bootstrap {

const char* ExtractResultText(int16_t result) {
    switch (result) {
        case kExtractOk:
            return "success";
        case kExtractBadArchiveHeader:
            return "archive header rejected (not an archive of this kind)";
        case kExtractBadChunkHeader:
            return "chunk header rejected or missing";
        case kExtractChunkFailed:
            return "copying or decoding a chunk failed, or was stopped";
        case kExtractCrcMismatch:
            return "check value does not match";
        case kExtractSizeMismatch:
            return "size does not match";
        case 2:
            return "file not found";
        case 3:
            return "path not found";
        case 4:
            return "too many open files";
        case 5:
            return "access denied";
        case 6:
            return "invalid handle";
        case 8:
            return "not enough memory";
        case 12:
            return "invalid access code";
        case 19:
            return "write-protected";
        case 31:
            return "general failure";
        case kExtractDiskFull:
            return "disk full";
        case 80:
            return "file exists";
        case 87:
            return "invalid parameter";
        default:
            return "DOS error";
    }
}

}  // namespace bootstrap
