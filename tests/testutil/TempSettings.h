#pragma once

#include "platform/SettingsStore.h"
#include "testutil/TempDir.h"

namespace qn::test {

// Points the process's settings store at an empty file in a fresh temporary
// folder for the life of the object, so that a test never reads or writes the
// user's own settings.
class TempSettings
{
public:
    TempSettings() { SettingsStore::Instance().Open(m_dir / SettingsStore::kFileName); }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    std::filesystem::path file() const { return m_dir / SettingsStore::kFileName; }

private:
    TempDir m_dir;
};

} // namespace qn::test
