// Text from archives and media made fit for a terminal.
#pragma once

#include <string>
#include <string_view>

namespace bootstrap {

// The text with every control character (C0, DEL and the C1 range) and every
// byte that is not part of valid UTF-8 written as \xNN, so a name cannot move
// the cursor, change colours or end a line. Printable UTF-8 is kept.
std::string PrintableText(std::string_view text);

}  // namespace bootstrap
