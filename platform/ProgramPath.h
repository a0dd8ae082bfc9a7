#pragma once

// Where the running program lies. Its folder is where the program looks for
// files it ships with (language files, help pages).

#include <filesystem>

// The full path of the running executable. With a program folder set (by
// SetProgramFolder or the environment variable QUINDEL_PROGRAM_DIR), the same
// file name in that folder.
std::filesystem::path ProgramFile();

// Tests point the program at a folder of their own; an empty path undoes it.
void SetProgramFolder(const std::filesystem::path& folder);
