/*
 * Formats twice with vsnprintf, first only to measure and then into a string of that size, so no
 * fixed buffer cuts the text before WriteText gets it.
 */
#include "base/file_io.h"

#include <cstdarg>

namespace tavlo {

bool PrintTo(std::FILE* stream, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (length < 0) {
        va_end(again);
        return false;
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    // Drops the terminator vsnprintf needed room for.
    text.pop_back();
    return WriteText(stream, text);
}

}  // namespace tavlo
