#pragma once

// Access control lists in the tests of saves and copies, through the system's own tools.

#include "iconfiles/ToolRunner.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace qn::test {

// Whether setfacl can give files in dir an access control list.
inline bool AclsKeptIn(const std::filesystem::path& dir)
{
    const std::filesystem::path probe = dir / "probe";
    std::ofstream(probe) << "";
    const bool kept = RunTool("setfacl -m u:65533:rw " + Quote(probe)) == 0;
    std::filesystem::remove(probe);
    return kept;
}

// The list of file as getfacl prints it without its header (which names the file), or what it
// says when it cannot.
inline std::string AclOf(const std::filesystem::path& file)
{
    std::string acl;
    RunTool("getfacl --omit-header --numeric " + Quote(file) + " 2>&1", &acl);
    return acl;
}

} // namespace qn::test
