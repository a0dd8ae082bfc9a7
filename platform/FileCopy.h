#pragma once

// Copies of a file kept beside it (a backup before the file is written into): the copy is no
// more open to others than the file, and put back in its place it is the file it was.

#include "platform/IoResult.h"

#include <filesystem>
#include <string_view>

// Writes data as the file `copy`, whole or not at all (WriteFileAtomically), private to the user
// until it is like `original`: its mode and access control list, and its owner and group where
// the user may give them (root any, others a group they belong to). Fails, leaving a copy that
// only the user can read, when the mode or the list cannot be given.
IoResult WriteCopyOf(
    const std::filesystem::path& original, const std::filesystem::path& copy, std::string_view data);
