#pragma once

#include "platform/ProgramPath.h"
#include "testutil/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>

// A program folder of the test's own, with the language files the test writes into it.
class LanguageFolder
{
public:
    LanguageFolder() { SetProgramFolder(m_dir.path()); }
    ~LanguageFolder() { SetProgramFolder({}); }
    LanguageFolder(const LanguageFolder&) = delete;
    LanguageFolder& operator=(const LanguageFolder&) = delete;

    // A language file named name.lng with the given sections after its [Info] block.
    void Add(const std::string& name, const std::string& sections)
    {
        std::ofstream(m_dir / (name + ".lng"), std::ios::binary)
            << "[Info]\nprogram=Quindel\nversion=900\nname=" << name << "\n"
            << sections;
    }
    const std::filesystem::path& Path() const { return m_dir.path(); }

private:
    qn::test::TempDir m_dir;
};
