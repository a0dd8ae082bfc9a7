#pragma once

// Copies of a file kept beside it (a backup before the file is written into, the old content kept
// while it is written in place): the copy is no more open to others than the file, and a backup
// put back in its place is the file it was.

#include "platform/IoResult.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>

// Writes data as the file `copy`, whole or not at all (WriteFileAtomically), private to the user
// until it is like `original`: its mode and access control list, and its owner and group where
// the user may give them (root any, others a group they belong to). Fails, leaving a copy that
// only the user can read, when the mode or the list cannot be given.
IoResult WriteCopyOf(
    const std::filesystem::path& original, const std::filesystem::path& copy, std::string_view data);

// The access control list of a file beyond its mode bits, into acl (empty when it has none); 0
// or the errno of a list that could not be read.
int ReadAccessAcl(const std::filesystem::path& file, std::string& acl);
int ReadAccessAcl(int fd, std::string& acl);

// What a copy lets others do.
enum class CopySharing {
    // The file's own mode and list, whole: put back in its place, it is the file it was.
    AsTheFile,
    // Reading alone, and no wider than the file: its group (where it is the file's) and others
    // read it only where the file lets them, and the file's list comes with it only where the
    // copy is the file's owner's and group's (without it, the copy's group reads nothing).
    ReadingAsTheFile,
};

// Gives the copy open as copy (the user's own, made a moment ago) the owner and group of the file
// of status like where the user may (root any, others a group they belong to), and then a mode
// and the file's access control list acl (empty: none) as sharing says; a list the folder handed
// the copy goes. 0, or the errno of a mode or a list that could not be given: the copy is then
// left to its owner alone.
int ShareCopyLikeTheFile(int copy, const struct stat& like, const std::string& acl, CopySharing sharing);
