#pragma once
// A file replaced whole or not at all: the text goes to a temporary file in the
// target's own folder (same file system, so the rename is atomic), is flushed to
// disk, and is renamed over the target. A run stopped halfway, or a full disk,
// leaves the old file as it was.

#include <string>

namespace tavlo {

// False, with the system's reason in `error` (English), when the file could not
// be written; the temporary file is removed then.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

}  // namespace tavlo
