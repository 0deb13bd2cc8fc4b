#pragma once
// Text helpers shared by the Windows sources of base/ (Windows builds only).

#include <string>

namespace tavlo {

// A UTF-8 path as the wide-character calls take it.
std::wstring WidePath(const std::string& path);
// The system's text for an error code in UTF-8, without its final line break
// and stop; "error N" when the system has none.
std::string SystemErrorText(unsigned long code);

}  // namespace tavlo
