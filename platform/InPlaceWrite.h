#pragma once

// A write into a file itself, for a file that a new file could not be the like of (another
// owner's, one with more than one name): its old content is first copied beside it and flushed
// to disk, and the file is marked with where the copy is, so that a write killed midway is
// mended by whoever opens the file next.

#include "platform/IoResult.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// Finishes what a write in place of file (WriteFileAtomically) left when it was killed midway:
// the old content goes back from the copy kept beside the file, unless the new content was
// whole; the copy goes once the file is whole. For any other file it costs one look at the
// file's extended attributes and changes nothing. Every open of a file to be read calls it
// first, as every save does. Fails when it could not mend the file (the user may not write it,
// another save of it holds it for too long): the file is then left as it is.
IoResult RecoverInterruptedWrite(const std::filesystem::path& file);

// Writes data into file itself, which keeps its owner, its group, its mode, its extended
// attributes and every other name it has. The old content is first copied beside it and
// flushed to disk, and the file is marked with where the copy is and what the new content is
// before any of it is overwritten; the mark goes once the new content is on disk, and the copy
// after it. A write killed at any point leaves the old content in the file, or the new one, or
// a marked file whose next open or save puts the old content back. A write that fails midway
// puts the old content back. Other writes of the file in place wait for this one.
// target is the name the write was asked for (for its messages), file the one it ends at, prefix
// that of the write's temporary files. For WriteFileAtomically.
IoResult WriteInPlace(const std::filesystem::path& target, const std::filesystem::path& file,
    const std::string& prefix, std::string_view data, std::optional<mode_t> mode);

// The copy of the old content that file's mark of an unfinished write in place names (all that
// may be left of it); empty when there is none.
std::string InPlaceCopyOf(const std::filesystem::path& file);
