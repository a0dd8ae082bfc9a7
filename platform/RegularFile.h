#pragma once

// The one way the program opens a file that the user or the disk names. Only a
// regular file is opened for what it holds: a named pipe blocks an open until
// some writer comes, a device such as /dev/zero or /dev/urandom reports a size
// of 0 and reads for ever, a socket cannot be read as a file and a terminal
// could become the program's own. Each is refused with its kind named, before
// a byte of it is read, and nothing about it changes.

#include "platform/IoResult.h"

#include <cstddef>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <sys/stat.h>

// Every reader of named files that opens them, each through OpenRegularFile. A reader
// added to the program adds its row here (the test of files that are not regular walks this list).
enum class EFileReader {
    // ReadWholeFile: settings, profile, INI and language files, pictures, plug-ins, desktop entries
    WholeFile,
    MappedFile, // MappedFile: icons, cursors, animated cursors, libraries, executables, the search
    Archive, // CArchiveFile: INI files kept as members of an archive
    ArchiveProbe, // IsArchiveFile: whether a file ends in an archive's trailer
    FolderProbe, // the import window's scan: whether a file of a folder starts as an executable
    Count // not a reader: how many there are
};

inline constexpr EFileReader kFileReaders[] = { EFileReader::WholeFile, EFileReader::MappedFile,
    EFileReader::Archive, EFileReader::ArchiveProbe, EFileReader::FolderProbe };
static_assert(std::size(kFileReaders) == size_t(EFileReader::Count), "every reader is listed");

// Opens the regular file at path (relative to the folder descriptor when it is not absolute) with
// access (O_RDONLY or O_RDWR) and stores its descriptor, which the caller closes, and its status.
// A file that is not regular is refused without being opened where its kind is known before
// (CannotRead, with EISDIR for a folder and ENOTSUP for a named pipe, socket or device); fd is -1
// then and on every other failure.
IoResult OpenRegularFile(EFileReader reader, const std::string& path, int& fd, struct stat& status,
    int access = O_RDONLY, int folder = AT_FDCWD);

// What a file of this mode is, in words ("a named pipe"), for the reasons above.
const char* FileKindName(mode_t mode);

// The words that say what a name of this mode stands for instead of a file ("It is a named pipe,
// not a file"), as a failure's explanation gives them.
std::string NotRegularKindText(mode_t mode);

// For a name that stands for something other than a regular file, the words that say what it is
// ("It is a named pipe, not a file."); empty for a regular file or nothing there. Looks at its
// status only, so that a window can refuse it before it changes anything.
std::string NotRegularFileText(const std::string& path);

// How many times each reader has opened or refused a file in this process: lets a test see
// that a way into the program went through here.
size_t RegularFileOpens(EFileReader reader);
