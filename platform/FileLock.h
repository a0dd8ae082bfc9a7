#pragma once

// An exclusive lock on a lock file, held for the object's life: running copies of the program
// take turns with it. The system drops the lock when its owner dies.

#include <filesystem>

class FileLock
{
public:
    // Waits for the lock; creates the lock file (private) when it is missing.
    explicit FileLock(const std::filesystem::path& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the lock file could not be opened or locked.
    bool Held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};
