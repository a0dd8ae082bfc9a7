#include "platform/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// A writer of this program says that it holds a file's locks by a third lock, on one byte far
// past any file's end that no other program locks alone. It is a record lock, which flock's
// locks never meet: another program's flock never hides it, nor it theirs.
constexpr off_t kOurWriteByte = std::numeric_limits<off_t>::max() - 1;
// The record lock of the file's bytes ends a byte short of the write byte: the system joins
// adjoining locks of one owner into one, which would hide the write byte.
constexpr off_t kFileBytesLocked = kOurWriteByte - 1;

struct flock recordLock(short type, off_t start, off_t length)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

// Who holds the lock on the write byte that keeps fd's own lock of type from it: a write of this
// program holds a write lock of that one byte (a read of this program a read lock of it, which
// no save takes for a write of ours); any other lock over it is another program's.
enum class Holder { None, OurWrite, Other };

Holder holderOfWriteByte(int fd, short type)
{
    struct flock asked = recordLock(type, kOurWriteByte, 1);
    if (::fcntl(fd, F_OFD_GETLK, &asked) != 0 || asked.l_type == F_UNLCK)
        return Holder::None;
    return asked.l_type == F_WRLCK && asked.l_start == kOurWriteByte && asked.l_len == 1 ? Holder::OurWrite
                                                                                         : Holder::Other;
}

enum class Taken { Yes, Busy, NotKept };

// An open file description's record lock, which another process's fcntl or lockf lock on any
// byte of the file keeps from it, and which keeps theirs from them; it stays until fd is closed,
// whatever else of the same file this process opens and closes meanwhile.
Taken takeRecordLock(int fd, short type, off_t start, off_t length)
{
    struct flock lock = recordLock(type, start, length);
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return Taken::Yes;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EACCES ? Taken::Busy : Taken::NotKept;
    }
}

void dropRecordLock(int fd, off_t start, off_t length)
{
    struct flock lock = recordLock(F_UNLCK, start, length);
    ::fcntl(fd, F_OFD_SETLK, &lock);
}

// flock's lock of the whole file, exclusive or shared (LOCK_EX, LOCK_SH).
Taken takeFileLock(int fd, int kind)
{
    for (;;) {
        if (::flock(fd, kind | LOCK_NB) == 0)
            return Taken::Yes;
        if (errno == EINTR)
            continue;
        return errno == EWOULDBLOCK ? Taken::Busy : Taken::NotKept;
    }
}

thread_local const FileWaitCap* t_waitCap = nullptr;

// Neither kind of lock can be told to give up: they are asked for again after ever longer pauses,
// short enough that a stop asked for is taken soon.
class Pauses
{
public:
    void Pause()
    {
        std::this_thread::sleep_for(m_pause);
        m_pause = std::min(m_pause * 2, std::chrono::milliseconds(50));
    }

private:
    std::chrono::milliseconds m_pause { 1 };
};

using Clock = std::chrono::steady_clock;

// When a wait that started at started and may last wait gives up, under this thread's cap.
Clock::time_point givesUpAt(Clock::time_point started, std::chrono::milliseconds wait)
{
    return started + std::min(wait, FileWaitCap::Most());
}

bool waitOver(Clock::time_point now, Clock::time_point givesUp)
{
    return now >= givesUp || FileWaitCap::StopAsked();
}

} // namespace

FileWaitCap::FileWaitCap(std::chrono::milliseconds most, std::stop_token stop)
    : m_outer(t_waitCap)
    , m_most(most)
    , m_stop(std::move(stop))
{
    t_waitCap = this;
}

FileWaitCap::~FileWaitCap()
{
    t_waitCap = m_outer;
}

std::chrono::milliseconds FileWaitCap::Most()
{
    std::chrono::milliseconds most = std::chrono::milliseconds::max();
    for (const FileWaitCap* cap = t_waitCap; cap; cap = cap->m_outer)
        most = std::min(most, cap->m_most);
    return most;
}

bool FileWaitCap::StopAsked()
{
    for (const FileWaitCap* cap = t_waitCap; cap; cap = cap->m_outer)
        if (cap->m_stop.stop_requested())
            return true;
    return false;
}

WholeFileLock LockWholeFile(int fd, int kind, std::chrono::milliseconds wait)
{
    Pauses pauses;
    const Clock::time_point givesUp = givesUpAt(Clock::now(), wait);
    for (;;) {
        const Taken taken = takeFileLock(fd, kind);
        if (taken != Taken::Busy)
            return taken == Taken::Yes ? WholeFileLock::Held : WholeFileLock::NotKept;
        if (waitOver(Clock::now(), givesUp))
            return WholeFileLock::Busy;
        pauses.Pause();
    }
}

WriteLock LockForWritingInPlace(int fd)
{
    Pauses pauses;
    const Clock::time_point started = Clock::now();
    Clock::time_point givesUp = givesUpAt(started, kWriteLockWait);
    for (;;) {
        const Taken file = takeFileLock(fd, LOCK_EX);
        if (file != Taken::Busy) {
            const Taken bytes = takeRecordLock(fd, F_WRLCK, 0, kFileBytesLocked);
            // The write byte tells other writes and reads of this program that a write holds the
            // file; a read of this program holds a read lock of it while it reads.
            const Taken ours = bytes == Taken::Yes ? takeRecordLock(fd, F_WRLCK, kOurWriteByte, 1) : bytes;
            if (bytes != Taken::Busy && ours != Taken::Busy) {
                if (file == Taken::NotKept && bytes == Taken::NotKept)
                    return WriteLock::NotKept;
                return WriteLock::Held;
            }
            // Nobody need wait for what this one holds while it waits for the rest.
            if (bytes == Taken::Yes)
                dropRecordLock(fd, 0, kFileBytesLocked);
            if (file == Taken::Yes)
                ::flock(fd, LOCK_UN);
        }
        const Clock::time_point now = Clock::now();
        const bool holderOurs = holderOfWriteByte(fd, F_WRLCK) == Holder::OurWrite;
        if (holderOurs)
            givesUp = std::min(now + kWriteLockWait, givesUpAt(started, kOwnWriteLockWait));
        if (waitOver(now, givesUp))
            return holderOurs ? WriteLock::BusyOwn : WriteLock::Busy;
        pauses.Pause();
    }
}

ReadLock LockForReading(int fd)
{
    Pauses pauses;
    const Clock::time_point givesUp = givesUpAt(Clock::now(), kOwnWriteLockWait);
    for (;;) {
        // Either lock keeps a write of this program out: it needs both kinds, exclusive.
        const Taken file = takeFileLock(fd, LOCK_SH);
        const Taken byte = takeRecordLock(fd, F_RDLCK, kOurWriteByte, 1);
        if (byte == Taken::Yes || file == Taken::Yes)
            return ReadLock::Held;
        // Another program's locks stand in the way of both: no write of this program can start
        // while they do, and the read does not wait for them.
        if (byte != Taken::Busy)
            return ReadLock::NotHeld;
        const Holder holder = holderOfWriteByte(fd, F_RDLCK);
        if (holder == Holder::Other)
            return ReadLock::NotHeld;
        if (waitOver(Clock::now(), givesUp))
            return ReadLock::BusyOwn;
        // A save that let go meanwhile is asked again at once.
        if (holder == Holder::OurWrite)
            pauses.Pause();
    }
}
