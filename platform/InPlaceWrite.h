#pragma once

// A write into a file itself, for a file that a new file could not be the like of (another
// owner's, one with more than one name), as a rollback journal works: its old content is first
// copied beside it behind a header that names the file, and flushed to disk; then the file is
// marked with the copy's name, so that a write killed midway is mended by whoever opens the file
// next.

#include "platform/IoResult.h"
#include "platform/RegularFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

// Finishes what a write in place of file (WriteFileAtomically) left when it was killed midway:
// the old content goes back from the copy kept beside the file, unless the new content was
// whole; the copy goes once the file is whole. For any other file it costs one look at the
// file's extended attributes and changes nothing; a mark that names no whole copy of the file
// beside it waits for nothing and is left to the caller. Every save calls it first, and OpenWholeFile where the user may save the file. Fails
// when it could not mend the file (the user may not write it, another save of it holds it for too
// long): the file is then left as it is.
IoResult RecoverInterruptedWrite(const std::filesystem::path& file);

// Opens file to be read whole, as every reader of whole files opens them (through OpenRegularFile,
// as reader), beside the saves that write files in place: fd is open on what holds the file's whole
// content, old or new, and st is its status. That is the file itself, held (guarded) so that no save
// of this program writes it until fd is closed; or, where a save was cut short and the user may not
// (or cannot now) put its old content back, the copy of that content kept beside it. A save that
// holds the file is waited for, kOwnWriteLockWait (FileLock.h) at most, and the open then fails
// (CannotRead, EBUSY: the file is being written). A mark that names no copy of the file beside it
// costs no wait: where the file holds the old or the new content whole, it is dropped where the
// user could save the file, and else passed over; where the file holds neither, the open fails
// (CannotRead) and says that the copy is not beside it. guarded is false
// when other programs' locks kept the file from being held: CheckReadWhole then tells, after the
// read, whether the file stayed as it was.
IoResult OpenWholeFile(
    EFileReader reader, const std::filesystem::path& file, int& fd, struct stat& st, bool& guarded);

// After a read of the file open as fd, of status opened when OpenWholeFile opened it unguarded:
// fails (CannotRead, EBUSY) when it changed meanwhile, or a save marked it (a mark that names no
// copy of the file, as the open found it, is none).
IoResult CheckReadWhole(int fd, const struct stat& opened, const std::filesystem::path& file);

// Writes data into file itself, which keeps its owner, its group, its mode, its extended
// attributes and every other name it has. The old content is first copied beside it, behind a
// header that names the file and both contents, flushed to disk and named, and the file is marked
// with the copy's name and flushed before any of it is overwritten; where the mark cannot be set,
// the write fails and changes nothing. The mark goes once the new content is on disk, and the copy
// after it. The copy gives no one more than the file gives. A write killed at any point leaves
// the old content in the file, or the new one, or a marked file whose next open or save puts the
// old content back (a copy is put back only where it can be told that a user who may write the
// file made it). A write that fails midway puts the old content back. Other writes of the file in place wait for this one.
// target is the name the write was asked for (for its messages), file the one it ends at, prefix
// that of the write's temporary files. For WriteFileAtomically.
IoResult WriteInPlace(const std::filesystem::path& target, const std::filesystem::path& file,
    const std::string& prefix, std::string_view data, std::optional<mode_t> mode);

// The name, in file's folder, of the copy of the old content that file's mark of an unfinished
// write in place names (all that may be left of it); empty when there is none.
std::string InPlaceCopyOf(const std::filesystem::path& file);
