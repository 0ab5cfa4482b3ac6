/*
 * Reads each path's file identity; the paths name one file only when both reads succeed and match.
 */
#include "same_file.h"

#include "platform/stream.h"

namespace kwdll {

bool NameOneFile(const platform::ResolvedPath& first, const platform::ResolvedPath& second) {
    platform::FileIdentity one;
    platform::FileIdentity two;
    return platform::IdentityOf(first, one) && platform::IdentityOf(second, two) && one == two;
}

}  // namespace kwdll
