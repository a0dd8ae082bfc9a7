#pragma once

// Whole-file reads with a size cap and whole-file replacement that never leaves
// a half-written file where the old one stood: the text goes to a temporary file
// in the target's folder (without a name until it is whole, where the file
// system allows), is flushed to disk and then renamed over the target; or, where
// a new file could not be the old one's like, is written into the target itself
// once a copy of its old content is on disk.

#include "platform/InPlaceWrite.h"
#include "platform/IoResult.h"
#include "platform/LinkRule.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// Reads the whole file into bytes (after RecoverInterruptedWrite). Fails (with error EFBIG) when it is larger
// than maxBytes, so a huge or endless file never exhausts memory.
IoResult ReadWholeFile(const std::filesystem::path& file, std::string& bytes, uint64_t maxBytes);

// Replaces target with data. A target that is a symbolic link (or a chain of them) stays a
// link: the file it ends at is the one replaced, with its temporary file beside it (ELOOP for
// a chain that never ends). A target that is not a regular file (a named pipe, a device, a
// socket, a folder) is refused (ENOTSUP, EISDIR for a folder) and left as it was. A target that
// the user may not write is refused with EACCES and left as it was: root is judged from the
// owner and the mode bits, as if the system's checks held for root too; other users as the
// system judges them (access control lists included).
// The file keeps its owner, group, mode, access control list, extended attributes and other
// names: where a new file cannot be given them (another owner's file, one with more than one
// name) the data is written into the file itself, after other writes in place of it, and only
// where the file can be marked (WriteInPlace); another
// program's lock on it (flock, fcntl or lockf) is waited for kWriteLockWait (FileLock.h) at most,
// another save's kOwnWriteLockWait at most, then the write fails (EWOULDBLOCK) and leaves the
// file as it was. A write killed at any point leaves the file whole (old or new, once the next
// open or write mended it), and nothing that the next write of the same file does not remove
// (where the file system keeps the extended attribute that marks its temporary files), and that
// write removes nothing else. mode: the permissions of
// the file; when not given, those of the file it replaces, or for a new file what the system gives any new
// file in its folder (0666 less the umask, or as the folder's default access control list says). A mode given
// replaces an access control list too.
IoResult WriteFileAtomically(
    const std::filesystem::path& target, std::string_view data, std::optional<mode_t> mode = std::nullopt);

// Creates a new, empty, private (0600) file in folder whose name starts with
// prefix, opened exclusively so that no other file is ever reused. Returns its
// path, or an empty path when it cannot be created.
std::filesystem::path CreateTempFile(const std::filesystem::path& folder, const std::string& prefix);
