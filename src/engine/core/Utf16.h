#pragma once

#include <string>
#include <string_view>

namespace engine {

// Scripts count text in UTF-16 code units; the host keeps UTF-8. Invalid UTF-8 bytes become
// U+FFFD, one code unit each, as a UTF-16 text built from them would hold.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

}  // namespace engine
