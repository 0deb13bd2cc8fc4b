#pragma once
// UTF-8 (this program's text everywhere) to and from UTF-16 (Windows' wide
// strings: file names, device paths, device strings, system messages). Pure, so
// that it is tested on every system. A malformed sequence on either side becomes
// U+FFFD, the replacement character, and the conversion goes on.

#include <string>
#include <string_view>

namespace tavlo {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace tavlo
