#pragma once

// The locks a write in place takes on the file it writes, and those a read of a whole file takes
// beside it; every wait for other programs has an end.

#include <chrono>
#include <stop_token>

// How long a write in place waits for another program to let go of the file it writes.
constexpr std::chrono::seconds kWriteLockWait { 2 };
// How long it waits at most in all, while another save of this program writes the file: such a
// save ends soon unless it was stopped (a debugger, a hung desktop), which must not hold up every
// later save for ever.
constexpr std::chrono::seconds kOwnWriteLockWait { 10 };

// While it lives, every wait of this thread for another holder of a file (the functions below, and
// the reads and writes built on them) ends at most after most, and at once when stop is asked for;
// such a wait then ends as if its own bound had passed. Work that may not wait on others at all (a
// picture for a menu), that must stop when asked (a scan), or that remembers a holder that did
// not let go sets one. Caps nest: the shortest holds, and a stop of any of them.
class FileWaitCap
{
public:
    explicit FileWaitCap(std::chrono::milliseconds most, std::stop_token stop = {});
    ~FileWaitCap();
    FileWaitCap(const FileWaitCap&) = delete;
    FileWaitCap& operator=(const FileWaitCap&) = delete;

    // The cap of this thread's waits now (the longest duration when none is set); whether a stop
    // of one of them was asked for.
    static std::chrono::milliseconds Most();
    static bool StopAsked();

private:
    const FileWaitCap* m_outer;
    std::chrono::milliseconds m_most;
    std::stop_token m_stop;
};

enum class WholeFileLock {
    Held, // the lock is ours until fd is closed (or let go)
    NotKept, // the file system keeps no locks, or fd takes none
    Busy, // another open of the file held a lock that kept this one out for all of the wait
};

// Takes flock's lock of the whole file open as fd, of kind LOCK_EX or LOCK_SH, asking again after
// ever longer pauses for wait at most: another program that holds it (stopped, hung) must not stop
// this one.
WholeFileLock LockWholeFile(int fd, int kind, std::chrono::milliseconds wait);

enum class WriteLock {
    Held, // the lock is ours until fd is closed
    NotKept, // the file system keeps no locks
    Busy, // another program held a lock on the file for all of kWriteLockWait
    BusyOwn, // another save of this program held it for all of kOwnWriteLockWait
};

// Takes exclusive locks of both kinds on fd, a file open to be written in place: a lock of the
// whole file (flock), and a record lock of all its bytes (which meets fcntl's and lockf's locks,
// which the first never meets). A save of this program that holds them is waited for while it
// holds them, kOwnWriteLockWait at most in all (its end is near, and it lets go when it dies);
// a lock of any other program, a shared one too, or a read of this program, for kWriteLockWait
// at most.
WriteLock LockForWritingInPlace(int fd);

enum class ReadLock {
    Held, // no write of this program starts on the file until fd is closed
    NotHeld, // other programs' locks kept both kinds from it (or the file system keeps none)
    BusyOwn, // a save of this program held the file for all of kOwnWriteLockWait
};

// Takes shared locks on fd, a file open to be read whole, that keep the saves of this program
// from writing it in place while it is read: flock's shared lock, and a read lock of the byte by
// which its writes say that they hold a file. A save that holds the file is waited for,
// kOwnWriteLockWait at most; other programs' locks are never waited for.
ReadLock LockForReading(int fd);
