#pragma once

// Where the running program lies, and where the files it ships with (language
// files, help pages) are.

#include <filesystem>

// The full path of the running executable. With a program folder set (by
// SetProgramFolder or the environment variable QUINDEL_PROGRAM_DIR), the same
// file name in that folder.
std::filesystem::path ProgramFile();

// Tests point the program at a folder of their own; an empty path undoes it.
void SetProgramFolder(const std::filesystem::path& folder);

// The folder of the files the program ships with: share/quindel-nemi beside the
// program's bin folder when there is one (an installed program, whatever its
// prefix), else the program's own folder (the build trees keep them beside it).
std::filesystem::path ProgramDataFolder();
