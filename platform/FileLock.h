#pragma once

// An exclusive lock on a lock file, held for the object's life: running copies of the program
// take turns with it. The system drops the lock when its owner dies.
// And the lock a write in place takes on the file it writes, whose wait for other programs has
// an end.

#include <chrono>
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

// How long a write in place waits for another program to let go of the file it writes.
constexpr std::chrono::seconds kWriteLockWait { 2 };

enum class WriteLock {
    Held, // the lock is ours until fd is closed
    NotKept, // the file system keeps no locks
    Busy, // another program held a lock on the file for all of kWriteLockWait
};

// Takes an exclusive lock (flock) on fd, a file open to be written in place. A write of this
// program that holds it is waited for however long it takes (its end is near, and it lets go
// when it dies); a lock of any other program, a shared one too, for kWriteLockWait at most.
WriteLock LockForWritingInPlace(int fd);
