#pragma once

// Whole-file reads with a size cap and whole-file replacement that never leaves
// a half-written file where the old one stood: the text goes to a private
// temporary file in the target's folder, is flushed to disk and then renamed
// over the target.

#include "platform/IoResult.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// Reads the whole file into bytes. Fails (with error EFBIG) when it is larger
// than maxBytes, so a huge or endless file never exhausts memory.
IoResult ReadWholeFile(const std::filesystem::path& file, std::string& bytes, uint64_t maxBytes);

// Replaces target with data. A target that is a symbolic link (or a chain of them) stays a
// link: the file it ends at is the one replaced, with its temporary file beside it (ELOOP for
// a chain that never ends). A target that the user could not write in place is refused with
// EACCES and left as it was, whoever runs the program. What earlier writes of the same file
// left when they were killed is removed. mode: the permissions of the new file; when not
// given, those of the file it replaces, or the usual ones for a new file (0666 less the umask).
IoResult WriteFileAtomically(
    const std::filesystem::path& target, std::string_view data, std::optional<mode_t> mode = std::nullopt);

// Creates a new, empty, private (0600) file in folder whose name starts with
// prefix, opened exclusively so that no other file is ever reused. Returns its
// path, or an empty path when it cannot be created.
std::filesystem::path CreateTempFile(const std::filesystem::path& folder, const std::string& prefix);
