#pragma once

// Which symbolic links a write follows. The system protects links (fs.protected_symlinks) only
// where it is asked to, and only for the opens it makes itself; a write that resolves a link
// before it makes its temporary file beside the target applies the same rule itself, whatever
// the machine's setting.

#include "platform/IoResult.h"

#include <filesystem>

// The file that a write of target writes: target, with every symbolic link on the way (the file's
// own, a folder's, chains of them) replaced by what it names. A link in a folder that everybody may write and only owners delete from (/tmp) is
// followed only when it is the user's own or the folder owner's, and names a file: any other is
// refused (EACCES), as the system refuses them where it protects links, whatever its setting.
IoResult ResolveLinksToWrite(const std::filesystem::path& target, std::filesystem::path& file);
